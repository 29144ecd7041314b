#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need. --fuzz is kept for the
# callers of the fuzz build (scripts/fuzz.sh); clang and its sanitizer runtimes are among the rest.
# Only touches apt when something is missing, so repeated runs cost nothing.
set -euo pipefail

packages=(
    # toolchain; clang builds the replay of the fuzz corpora under the undefined-behaviour sanitizer
    g++ cmake ninja-build pkg-config clang libclang-rt-dev
    # repeated builds of the same sources come from the compiler cache the build looks for
    ccache
    # the parser and scanner of the statement language are generated
    bison flex
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # model and parameter XML
    libxerces-c-dev
    # recordings
    libnetcdf-dev netcdf-bin
    # drawing, fonts and picture files
    libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev fonts-liberation2 fonts-dejavu-core
    # windows and dialogs; the toolkit's own window layer for what it leaves out (a window stacked
    # directly above another)
    libwxgtk3.2-dev libgtk-3-dev
    # serial ports and the USB-serial bridge's device list
    libserialport-dev
    # mail of the event notifier
    libcurl4-openssl-dev
    # tests that need a display, and the peers of the end-to-end checks
    xvfb xauth libxml2-utils tidy
    # the printed PDF's text, fonts and page read by a reader of its own
    poppler-utils
    # a browser that shows the HTML documentation's frame page headless
    chromium
    # real mouse and key events for the window tests and the view driver
    libxtst-dev
    # screenshots and window questions of the program's own window tests (xwd, xwininfo, xdotool)
    x11-apps x11-utils xdotool
    # the words the program's windows show, read through the desktop's accessibility bus
    libatspi2.0-dev at-spi2-core dbus-daemon
    # a small window manager, so that window tests meet real frames, moves and stacking
    openbox
    # salted hashes of the level passwords (yescrypt through crypt_rn)
    libcrypt-dev
    # the layout of state-machine, activity and signal diagrams whose model stores no positions
    libgraphviz-dev
    # number formatting is checked under a German locale built at test time
    locales
    # the desktop's opener of documents (the parameter comparison protocol, help files)
    xdg-utils
    # the Java files of the main surface's export are compiled by the tests
    openjdk-17-jdk-headless
)

for arg in "$@"; do
    case "$arg" in
    --fuzz) ;;
    *)
        echo "install-deps: unknown option $arg" >&2
        exit 2
        ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
