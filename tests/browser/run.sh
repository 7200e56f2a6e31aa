#!/bin/sh
# The phone remote's page in a real browser. Usage: run.sh BUILD_DIR
# Skips (exit 77) where node or Debian's chromium is missing; installs puppeteer-core from npm
# into the build folder the first time (no browser is downloaded).
set -e
build=$1
here=$(cd "$(dirname "$0")" && pwd)
chromium=${CHROMIUM:-/usr/bin/chromium}
if ! command -v node > /dev/null || ! command -v npm > /dev/null; then
  echo "SKIP: node and npm are not installed (Debian packages nodejs, npm)"; exit 77
fi
if [ ! -x "$chromium" ]; then
  echo "SKIP: $chromium is not installed (Debian package chromium)"; exit 77
fi
dir="$build/browser-test"
mkdir -p "$dir"
if [ ! -d "$dir/node_modules/puppeteer-core" ] || ! cmp -s "$here/package.json" "$dir/package.json"; then
  cp "$here/package.json" "$dir/package.json"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$dir" --no-audit --no-fund --loglevel=error
fi
NODE_PATH="$dir/node_modules" CHROMIUM="$chromium" exec node "$here/remote_page_test.cjs" "$build"
