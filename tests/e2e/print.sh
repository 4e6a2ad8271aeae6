#!/usr/bin/env bash
# Saving the table as a PDF, as a user does it: the table's menu from the
# keyboard (Shift+F10 on "Berechnen", Down to "Tabelle als PDF speichern…",
# Return), the file's path typed into the save dialog, Return.
#
#   print.sh CASE PVESK VESK_TABLE
#
#   rows-20         1000 / 4 / 20: every row in the PDF's text in order and
#                   equal to vesk-table's, one page, the title, the creator
#                   and A4 (de_DE); no word touching another on the page
#                   rendered
#   rows-255        1000 / 4 / 255: the same over several pages, each with the
#                   column names and "Seite n von m"; Letter under en_US's
#                   LC_PAPER
#   no-permission   a folder the program's user may not write to: the warning
#                   names the file, nothing is written, the window and its
#                   table go on unchanged
#   locked-older    an older file of the same name, writable itself, in a
#                   folder the program's user may not write to: replacing it
#                   chosen, the warning, the old file unchanged, no other file
#   read-only-older a read-only older file of the program's user in a folder
#                   it may write to: the same (a new file renamed over it
#                   would replace a file the user protected)
#   full-disk       a full tmpfs holding an older file of the same name: the
#                   warning, the old file unchanged, no half-written file
#   missing-folder  a folder that does not exist: the save dialog refuses it
#                   and stays; nothing is written
#
# The three cases of permissions run the program as an unprivileged user
# when the test runs as root, for whom permissions do not hold: as the user
# nobody on X11 too, as on Wayland.
E2E_CASE="$1"
E2E_A11Y=1
source "$(dirname "$0")/harness.sh"
PVESK="$2"
VESK_TABLE="$3"
# Several of these run side by side on a busy machine.
E2E_START_SECONDS="${E2E_START_SECONDS:-30}"

for tool in pdftotext pdfinfo pdftoppm; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (poppler-utils; tools/setup.sh installs it)"
done

readonly SAVE_TITLE="Tabelle als PDF speichern"
pdfcheck() { python3 "$E2E_DIR/pdfcheck.py" "$@"; }

# Opens the table's menu with Shift+F10 and presses KEY... in it. On
# Wayland each run of wtype is a keyboard of its own, and the menu closes
# when the keyboard that opened it goes: the keys go in the same run.
menu_keys() {
  if e2e_wayland; then
    local args=() item line
    for item in shift+F10 "$@"; do
      while IFS= read -r line; do args+=("$line"); done < <(wtype_key "$item")
      [ "$item" != shift+F10 ] || args+=(-s 800)
    done
    wtype_run "${args[@]}"
  else
    key shift+F10
    sleep 0.5
    key "$@"
  fi
}

# Opens the save dialog from the table's menu with the keyboard and waits
# for it; the focus is on "Berechnen" after a press.
open_save_dialog() {
  menu_keys Down Down Return
  # On a loaded machine the dialog takes long to show.
  SAVE_DLG="$(e2e_find_window "^$SAVE_TITLE\$" 30)"
  [ -n "$SAVE_DLG" ] || fail "no save dialog \"$SAVE_TITLE\" appeared"
  wait_until 5 e2e_is_active "$SAVE_DLG" || fail "the save dialog did not become active"
}

# Types PATH into the save dialog's file name field, over what it proposes,
# and presses Return.
save_as() {
  key ctrl+a
  typetext "$1"
  sleep 0.3
  key Return
}

# The rows of the press PRINCIPAL RATE TERM as vesk-table writes them.
table_of() {
  env -u LC_NUMERIC LC_ALL=de_DE.UTF-8 "$VESK_TABLE" "$@" >"$E2E_TMP/table.tsv" ||
    fail "vesk-table $* failed"
}

# The table copied through the menu, which must be that of 1000 / 4 / 3.
expect_table_unchanged() {
  e2e_activate "$WIN"
  clipboard_mark "@@vesk-e2e-marker@@"
  menu_keys Return
  wait_until 5 clipboard_is_not "@@vesk-e2e-marker@@" || fail "\"Tabelle kopieren\" copied nothing $1"
  [ "$(clipboard)" = "$TABLE_1000_4_3_DE" ] || fail "the table $1 reads: $(clipboard)"
  e2e_log "the window goes on and its table is unchanged $1"
}

# Waits for the program's warning about FILE and checks its text, its one
# button OK, then closes it with Return.
expect_save_warning() {
  local file="$1" text buttons prefix
  e2e_find_dialog
  text="$(dialog_text)" || exit 1
  prefix="Die Tabelle konnte nicht in \"$file\" gespeichert werden: "
  [[ "$text" == "$prefix"?*. ]] || fail "the warning reads \"$text\", expected \"$prefix<reason>.\""
  buttons="$(dialog_buttons)" || exit 1
  [ "$buttons" = "OK" ] || fail "the warning's buttons are \"$buttons\", expected just \"OK\""
  e2e_log "warning: $text"
  key Return
  wait_until 5 dialog_gone || fail "the warning stayed open after Return"
  wait_until 5 dialog_gone "$SAVE_TITLE" || fail "the save dialog stayed open"
  e2e_running || fail "the program ended after the warning"
}

# Saves the table of PRINCIPAL RATE TERM into out/Kapitalanlage.pdf and
# checks the PDF's rows against vesk-table's.
save_and_check_rows() {
  local out="$E2E_TMP/out" pdf
  mkdir -m 777 "$out"
  pdf="$out/Kapitalanlage.pdf"
  press "$@"
  open_save_dialog
  save_as "$pdf"
  wait_until 30 test -s "$pdf" || fail "no PDF appeared at $pdf"
  wait_until 5 dialog_gone "$SAVE_TITLE" || fail "the save dialog stayed open"
  table_of "$@"
  out="$(pdfcheck rows "$pdf" "$E2E_TMP/table.tsv")" || fail "$out"
  e2e_log "$out"
  PDF="$pdf"
}

# Starts the session with the program to run as a user for whom
# permissions hold: under root the user nobody, on X11 as on Wayland.
start_session_unprivileged() {
  if [ "$(id -u)" -eq 0 ] && e2e_x11; then
    E2E_AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  e2e_start_session
  if [ "${#E2E_AS_USER[@]}" -gt 0 ]; then
    chmod 711 "$E2E_TMP"
    chown 65534:65534 "$E2E_TMP/runtime" "$E2E_TMP/home" "$E2E_TMP/config"
  fi
}

# The save dialog asks first whether to replace the file that is there,
# "No" chosen; the button before it is "Yes". The question, titled like the
# save dialog, takes the focus from it: the keys wait for that.
replace_existing() {
  wait_until 15 question_shown || fail "the save dialog did not ask whether to replace the file"
  sleep 0.5
  key shift+Tab space
}
question_shown() { ! e2e_is_active "$SAVE_DLG" && e2e_window_shown "^$SAVE_TITLE\$"; }

# Waits for the warning about FOLDER/Kapitalanlage.pdf; where none comes,
# says whether the older file was overwritten or replaced.
expect_warning_over_older() {
  local folder="$1" file="$1/Kapitalanlage.pdf"
  if [ -z "$(e2e_find_window "^$(e2e_title)\$" 15)" ]; then
    cmp -s "$file" "$E2E_TMP/older" ||
      fail "no warning, and the older file was written over: $(ls -l "$folder" | tail -n +2 | tr '\n' ';')"
    fail "no warning appeared, the older file unchanged"
  fi
  expect_save_warning "$file"
}

# The older file in FOLDER byte for byte as it was ($E2E_TMP/older), with
# its mode, and nothing beside it: no temporary file left behind.
expect_older_kept() {
  local folder="$1" file="$1/Kapitalanlage.pdf"
  cmp -s "$file" "$E2E_TMP/older" || fail "the older file was changed: $(head -c 200 "$file" | tr -c '[:print:]' '?')"
  [ "$(stat -c %a "$file")" = "$(stat -c %a "$E2E_TMP/older")" ] ||
    fail "the older file's mode changed from $(stat -c %a "$E2E_TMP/older") to $(stat -c %a "$file")"
  [ "$(ls -A "$folder")" = "Kapitalanlage.pdf" ] ||
    fail "another file was left beside the older one: $(ls -A "$folder" | tr '\n' ' ')"
  e2e_log "the older file is unchanged, and alone in its folder"
}

case "$E2E_CASE" in
  rows-20)
    e2e_start_session
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    save_and_check_rows 1000 4 20
    meta="$(pdfcheck info "$PDF")"
    e2e_log "$(tr '\n' ';' <<<"$meta")"
    grep -qx "Title: Kapitalanlage über mehrere Jahre" <<<"$meta" || fail "the PDF's title: $meta"
    grep -qx "Creator: VESK" <<<"$meta" || fail "the PDF's creator: $meta"
    grep -q "^Page size: .*(A4)" <<<"$meta" || fail "the PDF's paper under de_DE is not A4: $meta"
    grep -qx "Pages: 1" <<<"$meta" || fail "20 rows take more than one page: $meta"
    e2e_log "$(pdfcheck pages "$PDF" 20)" || fail "the pages"
    e2e_log "$(pdfcheck apart "$PDF" 1)" || fail "the words of page 1"
    ;;
  rows-255)
    e2e_start_session
    # German numbers from LANG, the paper from LC_PAPER: no LC_ALL above them.
    e2e_start_pvesk "$PVESK" de_DE.UTF-8 LC_ALL= LC_PAPER=en_US.UTF-8
    save_and_check_rows 1000 4 255
    meta="$(pdfcheck info "$PDF")"
    e2e_log "$(tr '\n' ';' <<<"$meta")"
    grep -q "^Page size: .*(letter)" <<<"$meta" || fail "the PDF's paper under en_US's LC_PAPER is not Letter: $meta"
    out="$(pdfcheck pages "$PDF" 255)" || fail "$out"
    e2e_log "$out"
    for page in 1 2; do
      out="$(pdfcheck apart "$PDF" "$page")" || fail "$out"
      e2e_log "$out"
    done
    ;;
  no-permission)
    start_session_unprivileged
    locked="$E2E_TMP/locked"
    mkdir -m 755 "$locked"
    [ "${#E2E_AS_USER[@]}" -gt 0 ] || chmod 555 "$locked"
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    press 1000 4 3
    open_save_dialog
    save_as "$locked/Kapitalanlage.pdf"
    expect_save_warning "$locked/Kapitalanlage.pdf"
    [ -z "$(ls -A "$locked")" ] || fail "something was written into the locked folder: $(ls -A "$locked")"
    expect_table_unchanged "after the warning"
    ;;
  locked-older)
    start_session_unprivileged
    locked="$E2E_TMP/locked"
    mkdir -m 755 "$locked"
    # Writable itself: only the folder stands against a write in place.
    printf 'the older file, to be kept\n' >"$locked/Kapitalanlage.pdf"
    chmod 666 "$locked/Kapitalanlage.pdf"
    cp -p "$locked/Kapitalanlage.pdf" "$E2E_TMP/older"
    [ "${#E2E_AS_USER[@]}" -gt 0 ] || chmod 555 "$locked"
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    press 1000 4 3
    open_save_dialog
    save_as "$locked/Kapitalanlage.pdf"
    replace_existing
    expect_warning_over_older "$locked"
    expect_older_kept "$locked"
    expect_table_unchanged "after the warning"
    ;;
  read-only-older)
    start_session_unprivileged
    folder="$E2E_TMP/folder"
    mkdir -m 755 "$folder"
    printf 'the older file, to be kept\n' >"$folder/Kapitalanlage.pdf"
    chmod 444 "$folder/Kapitalanlage.pdf"
    if [ "${#E2E_AS_USER[@]}" -gt 0 ]; then
      chown 65534:65534 "$folder" "$folder/Kapitalanlage.pdf"
      "${E2E_AS_USER[@]}" test -w "$folder" || fail "the program's user cannot write to $folder"
    fi
    cp -p "$folder/Kapitalanlage.pdf" "$E2E_TMP/older"
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    press 1000 4 3
    open_save_dialog
    save_as "$folder/Kapitalanlage.pdf"
    replace_existing
    expect_warning_over_older "$folder"
    expect_older_kept "$folder"
    expect_table_unchanged "after the warning"
    ;;
  full-disk)
    [ "$(id -u)" -eq 0 ] || fail "a full disk is made as a tmpfs, which needs root (mount)"
    e2e_start_session
    full="$E2E_TMP/full"
    mkdir "$full"
    mount -t tmpfs -o size=256k,mode=0777 vesk-full "$full" || fail "could not mount a tmpfs at $full"
    trap 'umount "$full" 2>/dev/null; e2e_cleanup' EXIT
    printf 'the older file, to be kept\n' >"$full/Kapitalanlage.pdf"
    chmod 666 "$full/Kapitalanlage.pdf"
    cp "$full/Kapitalanlage.pdf" "$E2E_TMP/older"
    dd if=/dev/zero of="$full/filler" bs=4k 2>/dev/null
    [ "$(df --output=avail "$full" | tail -n 1 | tr -d ' ')" -eq 0 ] || fail "the tmpfs is not full"
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    press 1000 4 3
    open_save_dialog
    save_as "$full/Kapitalanlage.pdf"
    replace_existing
    expect_save_warning "$full/Kapitalanlage.pdf"
    cmp -s "$full/Kapitalanlage.pdf" "$E2E_TMP/older" || fail "the older file was changed"
    [ "$(ls -A "$full" | sort | tr '\n' ' ')" = "Kapitalanlage.pdf filler " ] ||
      fail "a half-written file was left behind: $(ls -A "$full")"
    expect_table_unchanged "after the warning"
    ;;
  missing-folder)
    e2e_start_session
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    press 1000 4 3
    open_save_dialog
    save_as "$E2E_TMP/missing/Kapitalanlage.pdf"
    e2e_find_dialog
    text="$(dialog_text)" || exit 1
    [ "$text" = "Der Ordner \"$E2E_TMP/missing\" existiert nicht." ] || fail "the refusal reads \"$text\""
    e2e_log "refused: $text"
    key Return
    wait_until 5 dialog_gone || fail "the refusal stayed open"
    e2e_window_shown "^$SAVE_TITLE\$" || fail "the save dialog closed on a missing folder"
    key Escape
    wait_until 5 dialog_gone "$SAVE_TITLE" || fail "Escape left the save dialog open"
    [ ! -e "$E2E_TMP/missing" ] || fail "the missing folder was made"
    [ -z "$(find "$E2E_TMP" -name '*.pdf*' -print -quit)" ] || fail "a file was written: $(find "$E2E_TMP" -name '*.pdf*')"
    expect_table_unchanged "after the refusal"
    ;;
  *)
    fail "unknown case $E2E_CASE"
    ;;
esac

e2e_log "passed"
