# Installs the Debian packages given, when any is missing (through sudo when not root).
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # env carries DEBIAN_FRONTEND through sudo, which would drop it from the environment.
  local run=(env DEBIAN_FRONTEND=noninteractive)
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null ||
      { echo "Installing needs root, and this machine has no sudo: run this as root" >&2; return 1; }
    run=(sudo "${run[@]}")
  fi
  "${run[@]}" apt-get update -qq
  "${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

build_packages=(cmake make g++ pkg-config libsdl2-dev libpng-dev console-data gzip libxxhash-dev
  libboost-dev liburiparser-dev libutfcpp-dev rapidjson-dev libglib2.0-dev libenet-dev
  prometheus-cpp-dev libssl-dev)
# What scripts/package.sh needs besides the build: the build flags and dpkg-shlibdeps.
package_packages=(dpkg-dev file)
# What the package's checks in the test command need (systemd: only its tools, to read the unit;
# strace: to watch the installed server keep within the unit's fences).
package_check_packages=(lintian desktop-file-utils appstream groff-base man-db libxml2-utils
  systemd curl strace)
# The page: the same core compiled to WebAssembly (emscripten brings Node.js along).
web_packages=(cmake make console-data gzip emscripten libxxhash-dev libutfcpp-dev rapidjson-dev
              node-terser)
# Node's package manager, unless it came with Node.js itself.
ensure_npm() {
  command -v npm >/dev/null || ensure_packages npm
}
