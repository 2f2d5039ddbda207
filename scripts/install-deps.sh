#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need. Safe to run again: it asks
# dpkg what is missing and touches apt only when something is, so a ready machine costs a second.
set -euo pipefail

packages=(
  make cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev
  libssl-dev ca-certificates libsqlite3-dev libfreetype-dev libpng-dev libjpeg62-turbo-dev libtiff-dev
  zlib1g-dev libminizip-dev libvpx-dev libwebm-dev libyuv-dev librubberband-dev libagg-dev
  libmbedtls-dev libmpg123-dev libsdl2-dev
  locales fonts-inter
  libfontconfig1-dev # a character the interface font lacks is drawn from an installed font that has it
  fonts-noto-cjk fonts-symbola # those fonts: Chinese, Japanese and Korean, and emoji in outline (colour ones draw blank)
  fonts-dejavu-core # the text field tests lay text out in a monospaced font
  sqlite3 unzip # the tests read databases and archives back with the command-line tools
  lame # the tests encode the MP3 files they read
  sox # `make run` makes its demo song's sound
  zenity # the program's file dialog: own pictures, videos and fonts are chosen in it
  xvfb x11-apps xdotool # the window tests run the program on a virtual screen, press keys and take a screenshot
  vpx-tools # vpxdec checks the video tests' frames; vpxenc makes the benchmark's video
  clang-format # `make test` checks the formatting of the tracked C++ files
  python3-fonttools # the build draws the icon fonts; the font tests build a tiny variable font
  # Independent HTTP peers of the network tests: servers, a client and a CONNECT proxy. tinyproxy-bin is the
  # bare program; the tinyproxy package would start a daemon on install.
  python3 curl openssl tinyproxy-bin
  python3-aiosmtpd # the mail server the mail queue's tests and benchmark send to
)
case "${1:-}" in
  # `make fuzz-json` and the other fuzz targets need clang for libFuzzer.
  fuzz) packages+=(clang) ;;
  # `make bench` alone: Google Benchmark and the parsers ours is measured against.
  bench) packages+=(libbenchmark-dev libpugixml-dev libtinyxml2-dev rapidjson-dev nlohmann-json3-dev
    mpg123 rubberband-cli # the audio chain is measured against the libraries' own tools
    zip # the diagnostics upload is measured against zip and curl doing the same
    libjpeg-turbo-progs # own pictures' small copies are measured against djpeg and cjpeg
    libpixman-1-dev libcairo2-dev # the raster primitives, text and scenes are measured against them
    wrk nginx-light) ;; # the server mode's load generator and the static server its rates are set beside
esac

# One query for the whole list: every dpkg-query call reads dpkg's whole status database, which takes a good
# part of a second. It fails for names dpkg has never seen; those are simply missing.
declare -A installed=()
while read -r package; do
  installed[$package]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | sed -n 's/ install ok installed$//p')
missing=()
for package in "${packages[@]}"; do
  if [[ -z "${installed[$package]:-}" ]]; then
    missing+=("$package")
  fi
done

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

# The date tests check that mail and HTTP dates keep their English names under a locale whose day and month
# names differ. locale-gen rebuilds every enabled locale, so it runs only when this one is missing.
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  if grep -qE '^# *de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    "${sudo[@]}" sed -i -E 's/^# *(de_DE\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  elif ! grep -qE '^de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo "de_DE.UTF-8 UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen
fi
