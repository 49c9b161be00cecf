# Sourced by the scripts that play a room over delayed links in namespaces: the links' and the
# rooms' functions, or the script skips (77) where the machine has no namespaces or tools for
# them; the links go with the script's end.
source "$(dirname "${BASH_SOURCE[0]}")/delayed_link.sh"
if why=$(delayed_link_missing); then
  echo "SKIP: no delayed link on this machine: $why"
  exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/room_lib.sh"
exit_steps+=(delayed_link_down)
