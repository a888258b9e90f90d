#!/usr/bin/env bash
# Regenerates po/tirn.pot, the template of Tirn's interface texts, from the
# application's sources: every literal text given to tr(), trFormat() and
# localizable() (app/runtime/localized.h). Run it after adding or changing a
# fixed interface text; the tirn_pot_current test says when it is due.
#   tools/update-pot.sh [output]   (default: po/tirn.pot)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/po/tirn.pot}")"
cd "$root"
mapfile -t files < <(find app \( -name '*.cc' -o -name '*.h' \) | LC_ALL=C sort)
# Only Tirn's own keywords (no defaults); locations by file only, sorted, so
# that the template changes only when a text does.
xgettext --language=C++ --from-code=UTF-8 \
  --keyword --keyword=tr:1 --keyword=trFormat:1 --keyword=localizable:1 \
  --add-comments=Translators: --add-location=file --sort-output \
  --package-name=tirn --msgid-bugs-address= \
  --output="$out.tmp" "${files[@]}" 2> >(grep -v -e 'msgid-bugs-address' -e "Makevars" -e 'MSGID_BUGS_ADDRESS' -e 'command line option' >&2)
# The creation date would change the file on every run.
sed -i '/^"POT-Creation-Date: /d' "$out.tmp"
mv "$out.tmp" "$out"
