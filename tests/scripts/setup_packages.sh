#!/usr/bin/env bash
# Fails when scripts/setup does not install a package the configured build
# took something from. Every file CMake found under /usr (config files,
# libraries, tools, the Qt plugins the program loads) must belong to a
# package that scripts/setup lists, or to one those packages depend on
# (recommends do not count: setup installs without them).
# Usage: setup_packages.sh <build>/CMakeCache.txt <source>/scripts/setup
set -euo pipefail
cache="$1"
setup="$2"

if ! command -v dpkg-query >/dev/null || ! command -v apt-cache >/dev/null; then
  echo "not a Debian system: nothing to check"
  exit 77
fi

mapfile -t listed < <(sed -n '/^PACKAGES=(/,/^)/p' "$setup" | sed -e 's/#.*//' -e 's/PACKAGES=(//' -e 's/)//' | tr -s ' \t' '\n' | sed '/^$/d')
if ((${#listed[@]} == 0)); then
  echo "no PACKAGES list found in $setup"
  exit 1
fi

# The listed packages and everything they pull in.
declare -A installs=()
while read -r name; do
  installs["${name%%:*}"]=1
done < <(apt-cache depends --recurse --installed --no-recommends --no-suggests \
  --no-conflicts --no-breaks --no-replaces --no-enhances "${listed[@]}" 2>/dev/null \
  | sed -n -e 's/^\([^ <][^ ]*\)$/\1/p' -e 's/^ *|\{0,1\}\(Pre\)\{0,1\}Depends: \([^ <>]*\)$/\2/p')
for name in "${listed[@]}"; do installs["$name"]=1; done

# A package's config folder is shared with others (qt6-base-dev owns the
# Qt6OpenGL folder too), so a *_DIR entry is judged by its config file.
file_for() {
  local var="$1" path="$2"
  if [ -d "$path" ] && [[ "$var" == *_DIR ]]; then
    local name="${var%_DIR}" config
    for config in "$path/${name}Config.cmake" "$path/${name,,}-config.cmake"; do
      if [ -f "$config" ]; then echo "$config"; return; fi
    done
  fi
  echo "$path"
}

# Optional finds that nothing here links: FindOpenGL looks for GLU and EGL
# on its own and takes them where some other package brought them.
optional='^OPENGL_(glu|egl)_LIBRARY$'

# One dpkg query for every file CMake found (the path itself first: a
# library's .so link belongs to the -dev package, its target to the runtime).
declare -A file_var=()
files=()
while IFS='=' read -r key path; do
  var="${key%%:*}"
  [[ "$var" =~ $optional ]] && continue
  [ -e "$path" ] || continue
  file="$(file_for "$var" "$path")"
  if ! dpkg-query -S "$file" >/dev/null 2>&1; then file="$(realpath "$file")"; fi
  file_var["$file"]="$var"
  files+=("$file")
done < <(grep -E '^[A-Za-z0-9_.+-]+:(FILEPATH|PATH)=/usr/' "$cache")

status=0
while IFS= read -r line; do
  file="${line#*: }"
  owners="$(echo "${line%%: /*}" | tr ',' '\n' | sed -e 's/^ *//' -e 's/:.*//')"
  ok=0
  while read -r owner; do
    if [ -n "${installs[$owner]:-}" ]; then ok=1; break; fi
  done <<<"$owners"
  if ((ok == 0)); then
    echo "CMake found ${file_var[$file]:-?} in $file, from $(echo $owners), which scripts/setup does not install"
    status=1
  fi
done < <(dpkg-query -S "${files[@]}" 2>/dev/null || true)

if ((status == 0)); then echo "scripts/setup installs every package the build found"; fi
exit $status
