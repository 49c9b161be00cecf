#!/usr/bin/env bash
# A site's certificate as a test makes it: an authority of the test's own (DIR/ca.crt) signs a
# certificate for the site's IP addresses; DIR/site.pem holds it with its key, as HAProxy reads
# it, and DIR/site.spki the base64 SHA-256 of its public key, as a browser is told to trust it.
#   site_certificate.sh DIR IP...
set -euo pipefail
dir=$1
shift
cd "$dir"
ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl req -x509 "${ec[@]}" -days 1 -subj "/CN=Orvan test authority" -keyout ca.key \
  -out ca.crt 2>/dev/null
openssl req "${ec[@]}" -subj /CN=site -keyout site.key -out site.csr 2>/dev/null
names=$(printf 'IP:%s,' "$@")
echo "subjectAltName=${names%,}" >site.ext
openssl x509 -req -in site.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 1 \
  -extfile site.ext -out site.crt 2>/dev/null
cat site.crt site.key >site.pem
openssl x509 -in site.crt -pubkey -noout | openssl pkey -pubin -outform der |
  openssl dgst -sha256 -binary | base64 >site.spki
