#!/usr/bin/env bash
# A real print through CUPS, end to end: the test runs a CUPS daemon of its
# own (its own configuration, spool and socket in the test's folder, so that
# two runs on one machine cannot meet) with one queue, "vesk-test", whose
# device writes each job to a file. The program reaches it through
# CUPS_SERVER. 1000 / 4 / 20 is printed with the keyboard: Ctrl+P, then
# Enter in Qt's print dialog, which is German and lists the queue.
#
#   cups.sh PVESK VESK_TABLE
#
# Checks that the job arrived complete at the queue and that its pages hold
# every row, with the numbers vesk-table gives for the same press, and that
# the window goes on afterwards. X11 only: the daemon runs as the test's
# user, and its socket lies in the test's own folder.
E2E_CASE="print"
# The print dialog is read on the accessibility bus.
E2E_A11Y=1
source "$(dirname "$0")/harness.sh"
PVESK="$1"
VESK_TABLE="$2"

for tool in cupsd:cups-daemon lpstat:cups-client pdftotext:poppler-utils pdfinfo:poppler-utils; do
  PATH="$PATH:/usr/sbin" command -v "${tool%%:*}" >/dev/null 2>&1 \
    || fail "${tool%%:*} is missing (package ${tool#*:}; tools/setup.sh installs it)"
done
[ -x /usr/lib/cups/daemon/cups-exec ] || fail "/usr/lib/cups/daemon/cups-exec is missing (package cups-daemon)"

QUEUE=vesk-test

# The daemon: everything it reads and writes in $E2E_TMP/cups, listening on
# a socket there and nowhere else. Its programs folder holds only the one
# backend, which writes a job's data to the file its device URI names; the
# helper that starts it is CUPS's own.
cups_start() {
  local dir="$E2E_TMP/cups"
  mkdir -p "$dir"/{conf,spool,tmp,cache,state,log,out,bin/backend}
  chmod 755 "$E2E_TMP" "$dir"
  ln -s /usr/lib/cups/daemon "$dir/bin/daemon"
  cat >"$dir/bin/backend/vesk-file" <<'EOF'
#!/bin/sh
# Without arguments a backend lists its devices.
[ "$#" -eq 0 ] && { echo 'direct vesk-file "Unknown" "VESK test file"'; exit 0; }
out="${DEVICE_URI#vesk-file:}"
if [ "$#" -ge 6 ]; then cat "$6"; else cat; fi >"$out.part" && mv "$out.part" "$out"
EOF
  # 0700: CUPS runs such a backend as the daemon's own user.
  chmod 700 "$dir/bin/backend/vesk-file"
  cat >"$dir/conf/cupsd.conf" <<EOF
LogLevel debug
Listen $dir/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$dir/conf/cups-files.conf" <<EOF
ServerRoot $dir/conf
ServerBin $dir/bin
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
EOF
  # A raw queue: the job reaches the backend as the program sent it.
  cat >"$dir/conf/printers.conf" <<EOF
<DefaultPrinter $QUEUE>
Info VESK test queue
DeviceURI vesk-file:$dir/out/printed
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
EOF
  /usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$E2E_TMP/cupsd.log" 2>&1 &
  E2E_PIDS+=("$!")
  export CUPS_SERVER="$dir/cups.sock"
  # The program's settings must not name another server or printer.
  unset PRINTER LPDEST
  wait_until 10 cups_running || fail "the CUPS daemon did not start: $(tail -n 5 "$dir/log/error_log" 2>/dev/null)"
  wait_until 10 queue_ready || fail "the queue $QUEUE is not ready: $(lpstat -t 2>&1)"
  CUPS_OUT="$dir/out/printed"
  e2e_log "CUPS daemon on $CUPS_SERVER with the queue $QUEUE"
}
cups_running() { lpstat -r 2>/dev/null | grep -q 'is running'; }
queue_ready() { lpstat -d 2>/dev/null | grep -q ": $QUEUE\$" && lpstat -a "$QUEUE" 2>/dev/null | grep -q accepting; }

# (The tree is read whole first: grep -q leaving early would break the pipe.)
dialog_lists_queue() {
  local tree
  tree="$(a11y tree "$(basename "$PVESK")" Drucken)" && grep -q "^ *combo box '$QUEUE'\$" <<<"$tree"
}

# The finished jobs of the queue, one line each.
completed_jobs() { lpstat -W completed -o "$QUEUE" 2>/dev/null; }

e2e_start_session
cups_start

e2e_start_pvesk "$PVESK" de_DE.UTF-8
press 1000 4 20
e2e_expect_running "the press"

key ctrl+p
PRINT_DIALOG="$(e2e_find_window '^Drucken$' 15)"
[ -n "$PRINT_DIALOG" ] || fail "Ctrl+P opened no print dialog titled \"Drucken\""
wait_until 5 e2e_is_active "$PRINT_DIALOG" || fail "the print dialog did not become active"
# Qt's CUPS support lists the queue: the dialog names it as its printer.
wait_until 10 dialog_lists_queue || fail "the print dialog does not show the queue $QUEUE; it holds:
$(a11y tree "$(basename "$PVESK")" Drucken | head -n 40)"
e2e_log "the print dialog \"Drucken\" lists the queue $QUEUE"
[ -z "$(completed_jobs)" ] || fail "a job arrived before the dialog was answered"

key Return
wait_until 10 dialog_gone Drucken || fail "the print dialog is still open after Enter"
wait_until 30 test -s "$CUPS_OUT" || fail "no job reached the queue's device within 30 s: $(lpstat -t 2>&1 | tail -n 5)"
wait_until 10 test -n "$(completed_jobs)" || fail "the job did not complete: $(lpstat -o "$QUEUE" 2>&1)"
[ "$(completed_jobs | wc -l)" -eq 1 ] || fail "the queue got $(completed_jobs | wc -l) jobs, not one:
$(completed_jobs)"
e2e_log "one job completed on $QUEUE: $(completed_jobs | awk '{print $1}')"

# The job is the table's pages: every row, as vesk-table computes it.
pdfinfo "$CUPS_OUT" >/dev/null 2>&1 || fail "the job is no PDF: $(head -c 200 "$CUPS_OUT" | tr -c '[:print:]\n' '.')"
LC_ALL=de_DE.UTF-8 "$VESK_TABLE" 1000 4 20 >"$E2E_TMP/table.tsv" || fail "vesk-table 1000 4 20 failed"
out="$(python3 "$E2E_DIR/pdfcheck.py" rows "$CUPS_OUT" "$E2E_TMP/table.tsv")" || fail "the printed job: $out"
e2e_log "the job: $out"
out="$(python3 "$E2E_DIR/pdfcheck.py" pages "$CUPS_OUT" 20)" || fail "the printed job: $out"
e2e_log "the job: $out"

e2e_expect_running "the print"
e2e_activate "$WIN"
e2e_close_request VESK || fail "could not ask the window to close"
e2e_expect_exit 0 10
e2e_log "passed"
