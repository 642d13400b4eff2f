# shellcheck shell=bash
# Debian source packages, unpacked for builds that compile a library from its sources: libspng
# for logoimg.exe (scripts/package), libspng and zlib for the WebAssembly module
# (scripts/wasm-test, scripts/preview). Sourced by those scripts; nothing comes from anywhere
# but the machine's own apt sources, signed and checked by apt like any package.
#
# apt-get source runs with a private copy of the machine's apt sources turned into deb-src
# entries, and private lists and caches: the machine's own apt configuration and caches are
# left as they are. dpkg-dev (dpkg-source) unpacks the packages.
#
#   fetch_source_packages NAME VERSION INTO [NAME VERSION INTO ...]
#       unpacks source package NAME at VERSION into the folder INTO (replaced), for each
#       triple, with one apt-get update for all of them
#   fetch_installed_source BINARY INTO
#       the source package of the installed package BINARY, at its version, into INTO; a tree
#       already there for that version is kept. Where apt cannot fetch that version (an
#       archive that serves the binary packages but not their sources), the newest Debian
#       revision of the same upstream version that it can fetch, with a warning
#   installed_source BINARY      "NAME VERSION" of the source package of an installed package
#   source_tree_current DIR NAME VERSION
#       true when DIR holds source package NAME, unpacked here for VERSION
#   fetch_png_sources DIR        libspng and zlib, for the installed libspng-dev and
#       zlib1g-dev, in DIR/libspng-source and DIR/zlib-source
#
# Each unpacked tree has a file .dedovezir-source-package: "NAME VERSION" of what it holds,
# then "for VERSION", the version it was fetched for.

source_packages_stamp=.dedovezir-source-package
source_packages_apt=""
source_packages_options=()

source_packages_error() { printf 'source-packages: %s\n' "$*" >&2; }

installed_source() {
  local found
  found=$(dpkg-query -W -f='${db:Status-Abbrev}|${source:Package} ${source:Version}' "$1" \
          2>/dev/null) || found=""
  if [[ $found != ii*'|'* ]]; then
    source_packages_error "$1 is not installed (scripts/install-deps installs it)"
    return 1
  fi
  printf '%s\n' "${found#*|}"
}

source_tree_current() {
  local stamp=$1/$source_packages_stamp holds wanted
  [[ -f $stamp ]] || return 1
  { read -r holds; read -r wanted; } <"$stamp" || return 1
  [[ ${holds%% *} == "$2" && $wanted == "for $3" ]]
}

# The private apt configuration, with its source lists fetched; source_packages_end removes it.
source_packages_begin() {
  command -v dpkg-source >/dev/null || {
    source_packages_error "dpkg-source is missing (scripts/install-deps installs dpkg-dev)"
    return 1
  }
  local apt file
  apt=$(mktemp -d "${TMPDIR:-/tmp}/dedovezir-apt.XXXXXX") || return 1
  source_packages_apt=$apt
  mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial"
  touch "$apt/sources/deb-src.list"
  local nullglob_was=0
  shopt -q nullglob && nullglob_was=1
  shopt -s nullglob
  for file in /etc/apt/sources.list.d/*.sources; do
    sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/sources/$(basename "$file")"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] && sed -n 's/^deb[[:space:]]/deb-src /p' "$file" >>"$apt/sources/deb-src.list"
  done
  ((nullglob_was)) || shopt -u nullglob
  source_packages_options=(-o Dir::Etc::SourceList="$apt/sources/deb-src.list"
                           -o Dir::Etc::SourceParts="$apt/sources"
                           -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
                           -o APT::Sandbox::User=root -qq)
  apt-get "${source_packages_options[@]}" update || {
    source_packages_error "apt-get update for the source packages failed"
    source_packages_end
    return 1
  }
}

source_packages_end() {
  [[ -n $source_packages_apt ]] && rm -rf "$source_packages_apt"
  source_packages_apt=""
  source_packages_options=()
}

# NAME VERSION INTO [FOR]: one source package, between begin and end. Quiet when QUIET is set.
source_packages_get() {
  local name=$1 version=$2 into=$3 wanted=${4:-$2} unpacked
  rm -rf "$into.tmp" && mkdir -p "$into.tmp"
  if ! (cd "$into.tmp" && apt-get "${source_packages_options[@]}" source "$name=$version" \
          >/dev/null 2>"$into.tmp/.apt-errors"); then
    [[ -n ${QUIET:-} ]] || { cat "$into.tmp/.apt-errors" >&2
                             source_packages_error "apt-get source $name=$version failed"; }
    rm -rf "$into.tmp"
    return 1
  fi
  # apt-get source leaves the .dsc and the tarballs beside the one unpacked folder.
  unpacked=$(find "$into.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  if [[ -z $unpacked ]]; then
    source_packages_error "apt-get source $name=$version unpacked nothing"
    rm -rf "$into.tmp"
    return 1
  fi
  printf '%s %s\nfor %s\n' "$name" "$version" "$wanted" >"$unpacked/$source_packages_stamp"
  rm -rf "$into" && mv "$unpacked" "$into" && rm -rf "$into.tmp"
}

fetch_source_packages() {
  if (($# == 0 || $# % 3 != 0)); then
    source_packages_error "fetch_source_packages takes NAME VERSION INTO triples"
    return 2
  fi
  source_packages_begin || return 1
  local status=0
  while (($# > 0)); do
    source_packages_get "$1" "$2" "$3" || { status=1; break; }
    shift 3
  done
  source_packages_end
  return "$status"
}

fetch_installed_source() {
  local binary=$1 into=$2 found name version
  found=$(installed_source "$binary") || return 1
  name=${found% *} version=${found#* }
  if source_tree_current "$into" "$name" "$version"; then
    local holds
    read -r holds <"$into/$source_packages_stamp"
    [[ $holds == "$name $version" ]] ||
      source_packages_error "note: $into holds $holds, for $name $version"
    return 0
  fi
  mkdir -p "$(dirname "$into")"
  echo "source-packages: apt-get source $name=$version into $into"
  source_packages_begin || return 1
  if QUIET=1 source_packages_get "$name" "$version" "$into"; then
    source_packages_end
    return 0
  fi
  # Other Debian revisions of the same upstream version that the source lists name, newest
  # first.
  local upstream=${version%-*} candidates=() candidate best rest
  mapfile -t candidates < <(apt-cache "${source_packages_options[@]}" showsrc "$name" 2>/dev/null |
                            sed -n 's/^Version: //p' | sort -u)
  local fetched=""
  while :; do
    best=""
    rest=()
    for candidate in "${candidates[@]}"; do
      [[ $candidate == "$version" || ${candidate%-*} != "$upstream" ]] && continue
      if [[ -z $best ]] || dpkg --compare-versions "$candidate" gt "$best"; then
        [[ -n $best ]] && rest+=("$best")
        best=$candidate
      else
        rest+=("$candidate")
      fi
    done
    [[ -n $best ]] || break
    if QUIET=1 source_packages_get "$name" "$best" "$into" "$version"; then
      fetched=$best
      break
    fi
    candidates=("${rest[@]}")
  done
  source_packages_end
  if [[ -z $fetched ]]; then
    source_packages_error "apt-get source $name=$version failed, and no other revision of" \
                          "$upstream could be fetched"
    return 1
  fi
  source_packages_error "warning: the sources of $name $version cannot be fetched; using" \
                        "$fetched, the same upstream version, in $into"
}

fetch_png_sources() {
  local dir=$1
  fetch_installed_source libspng-dev "$dir/libspng-source" || return 1
  fetch_installed_source zlib1g-dev "$dir/zlib-source" || return 1
  [[ -f $dir/libspng-source/spng/spng.c ]] || {
    source_packages_error "the libspng source package has no spng/spng.c"
    return 1
  }
  [[ -f $dir/zlib-source/inflate.c ]] || {
    source_packages_error "the zlib source package has no inflate.c"
    return 1
  }
}
