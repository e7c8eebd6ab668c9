#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Returns at once when everything is already installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git python3 python3-oauthlib openssl libssl-dev
  qtbase5-dev libqt5svg5-dev qtscript5-dev libqt5webkit5-dev qttools5-dev qttools5-dev-tools
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev libopencv-videoio-dev
  libzbar-dev zbar-tools qtkeychain-qt5-dev
  xvfb xauth poppler-utils fonts-dejavu-core fonts-liberation2 desktop-file-utils shared-mime-info
  clang libclang-rt-14-dev libxml2-utils tidy
  python3-pil
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
