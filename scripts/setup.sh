#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need.
# Installs only what is missing, so running it again changes nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  flex libfl-dev bison
  libtinyxml2-dev libboost-filesystem-dev libboost-system-dev
  googletest libgtest-dev libgmock-dev
  qtbase5-dev qttools5-dev-tools qttranslations5-l10n libqt5svg5-dev libqt5serialport5-dev
  libhidapi-dev libusb-1.0-0-dev libquazip5-dev
  fonts-material-design-icons-iconfont
  socat jq libxml2-utils lua5.4 time python3 unzip
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
