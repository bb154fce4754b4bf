#!/usr/bin/env bash
# Takes the page's pictures for the README and docs/page.md from the page
# built in build-web/ (./web.sh builds it): docs/page.png on a desktop and
# docs/page-phone.png on a phone upright, both in headless Chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/packages.sh"
. "$here/scripts/web.sh"
ensure_packages $web_test_packages
web_npm
node "$here/web/test/screenshot.mjs" "$here/docs/page.png"
node "$here/web/test/screenshot.mjs" "$here/docs/page-phone.png" phone
