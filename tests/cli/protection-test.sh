#!/usr/bin/env bash
# Who may read a file after the tool has replaced it or written a new one from
# it: the result keeps the original's mode, owner and group, access list and
# extended attributes, and an ordinary user who cannot give a file away is told
# so; a group it cannot give gets no rights. Links, files with several names,
# read-only files and another user's files in a sticky folder are never
# replaced in place, and a file that another run is working on is left to
# that run: its work file, and the file itself while the run holds it.
# POSIX only. Needs root (chown, and setpriv to run the tool as an ordinary
# user) and the acl and attr tools; skipped otherwise.
# usage: protection-test.sh TOOL   (a program that runs the tool)
set -u
exe=$(realpath "$1")
if [ "$(id -u)" != 0 ]; then echo "skipped: needs root for chown and setpriv"; exit 77; fi
for t in setfacl getfacl setfattr getfattr setpriv flock; do
  command -v "$t" >/dev/null || { echo "skipped: no $t (scripts/install-deps installs it)"; exit 77; }
done

umask 022
work=$(mktemp -d) said=$(mktemp -d)
trap 'rm -rf "$work" "$said"' EXIT
# The ordinary user must reach the files, the password and the program.
chmod 755 "$work" "$said"
printf 'secret\n' >"$said/pw"
chmod 644 "$said/pw"
exec 3>&1
tool() { "$exe" "$@"; }
. "$(dirname "$0")/tool-run.sh"
cd "$work" || exit 1

encrypted() { [ "$(head -c 8 "$1")" = '$$-EN-$$' ]; }
said_it() { grep -qF -- "$1" "$said/log"; }
same() { [ "$1" = "$2" ]; }
# The names in a folder, one a line, in a fixed order.
names_in() { ls -A "$1" | LC_ALL=C sort | tr '\n' ' '; }
owner_mode() { stat -c '%a %U:%G' "$1"; }
# Everything that decides who may read a file, without its name.
protection() {
  owner_mode "$1"
  getfacl -c "$1" 2>/dev/null
  getfattr -d -m - "$1" 2>/dev/null | grep -v '^# file:'
}
# Every name under the folder with its kind, mode, link count, target and bytes.
tree_state() {
  find "$1" -printf '%p %y %m %n %l\n' | LC_ALL=C sort
  find "$1" -type f -exec sha256sum {} + | LC_ALL=C sort
}
show_log() { sed 's/^/  said: /' "$said/log"; }
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }

# Owner and mode, in place and through -o. The work file is made 0600, so the
# -o legs also run at 0640, where only a copied mode gives the right answer.
mkdir own
head -c 5000 /dev/urandom >own/doc
cp own/doc "$said/own.plain"
chown nobody:nogroup own/doc
chmod 600 own/doc
run encrypt --password-file "$said/pw" --yes own/doc >"$said/log" 2>&1
check "owner, in place: encrypted (exit $?)" encrypted own/doc || show_log
check "owner, in place: encrypted file keeps 600 nobody:nogroup" \
  same "$(owner_mode own/doc)" "600 nobody:nogroup"
run decrypt --password-file "$said/pw" --yes own/doc >"$said/log" 2>&1
check "owner, in place: decrypted (exit $?)" cmp -s own/doc "$said/own.plain" || show_log
check "owner, in place: decrypted file keeps 600 nobody:nogroup" \
  same "$(owner_mode own/doc)" "600 nobody:nogroup"
check "owner, in place: nothing left beside it" same "$(names_in own)" "doc "
for mode in 600 640; do
  chmod "$mode" own/doc
  run encrypt --password-file "$said/pw" -o own/doc.enc own/doc >"$said/log" 2>&1
  check "owner, -o $mode: encrypted (exit $?)" encrypted own/doc.enc || show_log
  check "owner, -o $mode: encrypted output has $mode nobody:nogroup" \
    same "$(owner_mode own/doc.enc)" "$mode nobody:nogroup"
  run decrypt --password-file "$said/pw" -o own/doc.back own/doc.enc >"$said/log" 2>&1
  check "owner, -o $mode: decrypted (exit $?)" cmp -s own/doc.back "$said/own.plain" || show_log
  check "owner, -o $mode: decrypted output has $mode nobody:nogroup" \
    same "$(owner_mode own/doc.back)" "$mode nobody:nogroup"
  rm -f own/doc.enc own/doc.back
done

# Access list and extended attributes. A tmpfs without user attributes leaves
# this part out.
mkdir acl
if ! { touch acl/probe && setfattr -n user.probe -v 1 acl/probe; } 2>/dev/null; then
  echo "not checked: $work does not keep user extended attributes"
else
  rm acl/probe
  head -c 5000 /dev/urandom >acl/doc
  cp acl/doc "$said/acl.plain"
  chmod 640 acl/doc
  setfacl -m u:nobody:r acl/doc
  setfattr -n user.note -v 'kept with the file' acl/doc
  protection acl/doc >"$said/acl.before"
  # acl_step WHAT RESULT ARG...: runs the tool and compares RESULT with the original.
  acl_step() {
    local what=$1 result=$2 status
    shift 2
    run "$@" --password-file "$said/pw" >"$said/log" 2>&1
    status=$?
    check "acl, $what: exit 0 ($status)" [ "$status" = 0 ] || show_log
    check "acl, $what: access list and attributes kept" \
      cmp -s <(protection "$result") "$said/acl.before" ||
      diff "$said/acl.before" <(protection "$result") | sed 's/^/  /'
  }
  acl_step "encrypt in place" acl/doc encrypt --yes acl/doc
  acl_step "decrypt in place" acl/doc decrypt --yes acl/doc
  acl_step "encrypt -o" acl/doc.enc encrypt -o acl/doc.enc acl/doc
  check "acl: round trip" cmp -s acl/doc "$said/acl.plain"
  check "acl: nothing left beside it" same "$(names_in acl)" "doc doc.enc "

  # A folder's default access list is given to every file made in it, the work
  # file included; a file that had no access list of its own must not gain it.
  mkdir inherit
  setfacl -d -m u:nobody:rw inherit
  head -c 5000 /dev/urandom >inherit/doc
  setfacl -b inherit/doc
  chmod 640 inherit/doc
  protection inherit/doc >"$said/inherit.before"
  run encrypt --password-file "$said/pw" --yes inherit/doc >"$said/log" 2>&1
  check "inherit: encrypted (exit $?)" encrypted inherit/doc || show_log
  check "inherit: no access list gained from the folder" \
    cmp -s <(protection inherit/doc) "$said/inherit.before" ||
    diff "$said/inherit.before" <(protection inherit/doc) | sed 's/^/  /'
fi

# An ordinary user writes with -o from a file of root's: the output cannot be
# given root as its owner, which the final message says, and it is never
# readable by more than the original was.
mkdir theirs mine
head -c 5000 /dev/urandom >theirs/doc
chmod 644 theirs/doc
chown nobody:nogroup mine
tool() { as_nobody "$exe" "$@"; }
run encrypt --password-file "$said/pw" -o mine/doc.enc theirs/doc >"$said/log" 2>&1
status=$?
check "other's file: exit 0 ($status)" [ "$status" = 0 ] || show_log
check "other's file: output made" encrypted mine/doc.enc
check "other's file: the note names the owner" \
  said_it "Note: mine/doc.enc could not be given the original's owner; it has your own instead." ||
  show_log
mode=$(stat -c %a mine/doc.enc)
check "other's file: mode $mode is no wider than 644" [ $((0$mode & ~0644)) = 0 ]
check "other's file: owned by the user" same "$(stat -c %U mine/doc.enc)" nobody
# The user's own file keeps everything: no note.
run decrypt --password-file "$said/pw" -o mine/doc.back mine/doc.enc >"$said/log" 2>&1
check "own file: decrypted (exit $?)" cmp -s mine/doc.back theirs/doc || show_log
lacks() { ! said_it "$1"; }
check "own file: no note" lacks "Note:" || show_log
tool() { "$exe" "$@"; }

# Refused in place before any work, with the reason and the way out, and
# nothing anywhere changes: a symbolic link (nor its target), either name of a
# file with two, a read-only file (root could write it, but its owner said no).
mkdir links
head -c 5000 /dev/urandom >links/target
cp links/target "$said/target.plain"
ln -s target links/sl
ln links/target links/second
head -c 5000 /dev/urandom >links/ro
chmod 444 links/ro
run encrypt --password-file "$said/pw" -o links/target.enc links/target >/dev/null 2>&1
ln -s target.enc links/sl.enc
cp links/target.enc links/other.enc
ln links/other.enc links/second.enc
declare -A why=(
  ["encrypt links/sl"]="is a link to another file"
  ["decrypt links/sl.enc"]="is a link to another file"
  ["encrypt links/target"]="has more than one name (hard links)"
  ["encrypt links/second"]="has more than one name (hard links)"
  ["decrypt links/second.enc"]="has more than one name (hard links)"
  ["encrypt links/ro"]="is read-only"
)
tree_state links >"$said/links.before"
for step in "${!why[@]}"; do
  # shellcheck disable=SC2086  # the words of the step hold no spaces
  run $step --password-file "$said/pw" --yes >"$said/log" 2>&1
  status=$?
  check "$step: refused, exit 2 ($status)" [ "$status" = 2 ] || show_log
  check "$step: says it ${why[$step]}" said_it "${why[$step]}" || show_log
  check "$step: points to -o" said_it "-o NEWNAME"
  check "$step: nothing changed" cmp -s <(tree_state links) "$said/links.before" ||
    diff "$said/links.before" <(tree_state links) | sed 's/^/  /'
done

# With -o the link is read through and left as it is.
run encrypt --password-file "$said/pw" -o links/via.enc links/sl >"$said/log" 2>&1
check "through the link: encrypted (exit $?)" encrypted links/via.enc || show_log
run decrypt --password-file "$said/pw" -o links/via.back links/via.enc >"$said/log" 2>&1
check "through the link: the target's bytes" cmp -s links/via.back links/target || show_log
check "through the link: still a link to target" same "$(readlink links/sl)" target
check "through the link: target unchanged" cmp -s links/target "$said/target.plain"

# A work file that another run holds locked is that run's: the second run
# leaves it and the original alone.
mkdir busy
head -c 5000 /dev/urandom >busy/doc
cp busy/doc "$said/busy.plain"
exec 9>busy/doc.TMP
printf 'the first run' >&9
flock -x 9
run encrypt --password-file "$said/pw" --yes busy/doc >"$said/log" 2>&1 9>&-
status=$?
exec 9>&-
check "busy: refused, exit 2 ($status)" [ "$status" = 2 ] || show_log
check "busy: says another run is at work" said_it "Another run is working on busy/doc right now" ||
  show_log
check "busy: original unchanged" cmp -s busy/doc "$said/busy.plain"
check "busy: the other run's file untouched" same "$(cat busy/doc.TMP)" "the first run"

# A sticky folder (as /tmp): another user's file that this user may write but
# not move or delete (its owner's, shared with a group, or with everyone) is
# refused in place before a byte is written, alone or in a batch; with -o it is
# read as any readable file. The user's own file there is replaced as usual.
mkdir -m 1777 sticky
for f in shared open; do head -c 5000 /dev/urandom >sticky/$f; done
chown nobody:users sticky/shared
chmod 664 sticky/shared
chown nobody:nogroup sticky/open
chmod 666 sticky/open
head -c 5000 /dev/urandom >sticky/mine
chown daemon:daemon sticky/mine
cp -p sticky/shared sticky/open "$said/"
as_daemon() { setpriv --reuid=daemon --regid=daemon --groups=users "$@"; }
tool() { as_daemon "$exe" "$@"; }
tree_state sticky | grep -v ' sticky/mine' >"$said/sticky.before"
for step in "encrypt sticky/shared" "encrypt sticky/open" "encrypt sticky/mine sticky/open"; do
  # shellcheck disable=SC2086  # the words of the step hold no spaces
  run $step --password-file "$said/pw" --yes >"$said/log" 2>&1
  status=$?
  check "$step: refused ($status)" [ "$status" != 0 ] || show_log
  check "$step: says why" said_it "belongs to another user" || show_log
  check "$step: points to -o" said_it "-o NEWNAME"
  check "$step: the other user's files and the folder unchanged" \
    cmp -s <(tree_state sticky | grep -v ' sticky/mine') "$said/sticky.before" ||
    diff "$said/sticky.before" <(tree_state sticky | grep -v ' sticky/mine') | sed 's/^/  /'
done
check "sticky, one file: exit 2" [ "$(
  run encrypt sticky/open --password-file "$said/pw" --yes >/dev/null 2>&1
  echo $?
)" = 2 ]
check "sticky: the user's own file was encrypted in the batch" encrypted sticky/mine
run encrypt --password-file "$said/pw" -o sticky/open.enc sticky/open >"$said/log" 2>&1
check "sticky, -o: encrypted (exit $?)" encrypted sticky/open.enc || show_log
check "sticky, -o: the source unchanged" cmp -s sticky/open "$said/open"
tool() { "$exe" "$@"; }

# A setgid folder gives a new file its own group. Where the user cannot give
# the source's group (not a member), that group's bits are cleared and the
# note says so: the folder's group never reads the plain text.
mkdir -m 2775 setgid
chown nobody:daemon setgid
head -c 5000 /dev/urandom >"$said/gsecret"
chown nobody:root "$said/gsecret"
chmod 640 "$said/gsecret"
run encrypt --password-file "$said/pw" -o "$said/gsecret.enc" "$said/gsecret" >/dev/null 2>&1
tool() { as_nobody "$exe" "$@"; }
for step in "encrypt setgid/doc.enc $said/gsecret" "decrypt setgid/doc $said/gsecret.enc"; do
  # shellcheck disable=SC2086  # the words of the step hold no spaces
  set -- $step
  run "$1" --password-file "$said/pw" -o "$2" "$3" >"$said/log" 2>&1
  check "setgid, $1 -o: done (exit $?)" [ -s "$2" ] || show_log
  check "setgid, $1 -o: the folder's group has no rights ($(owner_mode "$2"))" \
    same "$(owner_mode "$2")" "600 nobody:daemon"
  check "setgid, $1 -o: the note names the group" \
    said_it "Note: $2 could not be given the original's group, so the group it has instead has no access to it." ||
    show_log
done
check "setgid: decrypted as it was" cmp -s setgid/doc "$said/gsecret"
tool() { "$exe" "$@"; }

# A run that destroys a file holds it locked against readers (flock -x stands
# for it here): a second run refuses it, in place, with -o and into another
# folder, before it reads a byte. A reader's lock (flock -s) keeps a run from
# starting to destroy: that run stops with the original whole.
mkdir held held/out
head -c 5000 /dev/urandom >held/doc
cp held/doc "$said/held.plain"
exec 8<held/doc
flock -x 8
for step in "encrypt --yes held/doc" "encrypt -o held/doc.enc held/doc" \
  "encrypt --output-dir held/out held/doc"; do
  # shellcheck disable=SC2086  # the words of the step hold no spaces
  run $step --password-file "$said/pw" >"$said/log" 2>&1 8<&-
  status=$?
  check "held -x, $step: refused, exit 2 ($status)" [ "$status" = 2 ] || show_log
  check "held -x, $step: says another run is at work" \
    said_it "Another run is working on held/doc right now" || show_log
  check "held -x, $step: nothing made" same "$(names_in held) $(names_in held/out)" "doc out  "
done
exec 8<&-
exec 8<held/doc
flock -s 8
run encrypt --password-file "$said/pw" --yes held/doc >"$said/log" 2>&1 8<&-
status=$?
exec 8<&-
check "held -s, encrypt in place: failed, exit 3 ($status)" [ "$status" = 3 ] || show_log
check "held -s: says the original is unchanged" said_it "It is unchanged" || show_log
check "held -s: the original whole" cmp -s held/doc "$said/held.plain"
check "held -s: nothing left beside it" same "$(names_in held)" "doc out "

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
