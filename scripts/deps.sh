#!/usr/bin/env bash
# Installs the Debian packages the build needs, and with --test those the tests and their checkers
# need too; quiet and quick when all are present.
#   scripts/deps.sh          what ./run needs: compiler, build tools, Qt, libraries, fonts
#   scripts/deps.sh --test   what ./test needs as well
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libzip-dev libexpat1-dev
  fonts-thai-tlwg fonts-liberation2
)
if [ "${1:-}" = "--test" ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
    poppler-utils xvfb xauth xclip libxtst6 unzip pandoc geographiclib-tools libdxflib-dev fonts-dejavu-core
    python3-openpyxl python3-xlrd python3-odf python3-ezdxf libfreexl-dev locales
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null 2>&1 || {
    $sudo apt-get update -q >/dev/null
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
  }
fi
# The tests run once more with a decimal comma (de_DE) and with Turkish case rules (tr_TR).
if [ "${1:-}" = "--test" ]; then
  for l in de_DE tr_TR; do
    grep -qx "$l.utf8" <<<"$(locale -a 2>/dev/null)" || {
      echo "Generating locale $l.UTF-8"
      # localedef exits 1 after mere warnings: the archive is what counts.
      $sudo localedef -i "$l" -f UTF-8 "$l.UTF-8" || grep -qx "$l.utf8" <<<"$(locale -a)"
    }
  done
fi
