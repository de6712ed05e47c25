#!/usr/bin/env bash
# Installs the Debian packages that a purpose needs, those missing only:
#   scripts/install_packages.sh run|test|bench|package...
# Each purpose's list stands on its own line below; running is part of every other purpose.
set -euo pipefail

# Building and running the desk: the compiler and build tools, Qt 6 with its SQLite driver, Czech texts and
# charts (Qt Charts needs the OpenGL module's development files, which it does not pull in), SQLite, libcurl,
# QtKeychain and the secret store's client library, YAZ (catalogues over Z39.50 and SRU, MARC records), zint for
# the barcodes of labels and cards.
run=(cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev
  libsqlite3-dev libcurl4-openssl-dev qtkeychain-qt6-dev libsecret-1-0 libyaz-dev libzint-dev)
# The tests: a virtual display and screenshots, fonts, an SMTP server on loopback with a certificate
# made by openssl, a secret store on a bus of its own, PDF text and pages read back, a barcode reader for the
# printed labels, the desktop entry's validator, a Z39.50 and SRU server on loopback with the MARC converter
# (yaz-ztest, yaz-marcdump); the formatter the code is checked against (Debian 12's clang-format 14, called by its
# versioned name).
test=(xvfb xauth imagemagick fonts-dejavu-core python3-aiosmtpd openssl dbus-daemon gnome-keyring
  libsecret-tools poppler-utils zxing-cpp-tools desktop-file-utils yaz clang-format-14)
# The benchmarks (the catalogue's cases start yaz-ztest and convert records with yaz-marcdump).
bench=(libbenchmark-dev yaz)
# The Debian package: dpkg-shlibdeps finds what the program links.
package=(dpkg-dev file)

declare -A why=([run]="building and running the desk" [test]="the tests" [bench]="the benchmarks"
  [package]="making the Debian package")
wanted=(); reasons=()
for purpose in run "$@"; do
  [ -n "${why[$purpose]:-}" ] || { echo "usage: scripts/install_packages.sh run|test|bench|package..." >&2; exit 2; }
  declare -n list=$purpose
  for p in "${list[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
    [[ " ${wanted[*]} " == *" $p "* ]] || wanted+=("$p")
    [[ " ${reasons[*]} " == *" ${why[$purpose]} "* ]] || reasons+=("${why[$purpose]}")
  done
  unset -n list
done
[ ${#wanted[@]} -eq 0 ] && exit 0

sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
reason=$(printf '%s, ' "${reasons[@]}"); reason=${reason%, }
echo "Installing ${wanted[*]} (and what they need) for ${reason}${sudo:+; sudo may ask for your password}."
# apt's own output goes to a log, shown only when it fails; its progress comes on a pipe of its own (fd 3:
# apt makes that pipe non-blocking, which the maintainer scripts' output must not share) and is one line
# that is rewritten.
log=$(mktemp -t lendora-apt.XXXXXX)
apt_get() {
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive sh -c 'exec apt-get -o APT::Status-Fd=3 "$@" 3>&1 1>&2' apt-get "$@" \
    2>>"$log" | {
    shown=""
    while IFS=: read -r kind _ percent _; do
      step="downloading"; [ "$kind" = dlstatus ] || step="installing "
      now="$step ${percent%%.*}%"
      [ "$now" = "$shown" ] || printf '\r  %-20s' "$now"
      shown=$now
    done
  }
  return "${PIPESTATUS[0]}"
}
if apt_get update -q && apt_get install -y -q -o Dpkg::Use-Pty=0 --no-install-recommends "${wanted[@]}"; then
  printf '\r  %-20s\n' done
  rm -f "$log"
else
  printf '\n'
  tail -n 20 "$log" >&2
  echo "Installing the packages failed; apt's whole output is in $log." >&2
  exit 1
fi
