#!/usr/bin/env python3
"""Exports letter files and archives with `postlyne-letter export` and reads the result
back with Python's mailbox and email packages, as a mail client would. Every field and
every text must come back as Postlyne shows it; what Postlyne shows is taken from the
tool's own `read` command over the same letter bytes.

    check_export.py PATH_TO_POSTLYNE_LETTER

Run with TZ=UTC: letter dates carry no zone and are local time.
"""
import datetime
import email
import email.policy
import json
import mailbox
import os
import re
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])
CRLF = b"\r\n"
SUFFIX = "@aol.com"
UTC = datetime.timezone.utc
FILE_TIME = datetime.datetime(2001, 2, 3, 4, 5, 6, tzinfo=UTC)
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)


# --- The letters ---------------------------------------------------------------------

def own_letter(subject=b"", date=b"", sender=b"", to=b"", cc=b"", attached=b"", text=b""):
    """A letter in the layout Postlyne writes its queue files and outgoing entries in."""
    lines = b""
    for keyword, value in ((b"Subj:  ", subject), (b"Date:  ", date), (b"From: ", sender),
                           (b"To: ", to), (b"CC: ", cc), (b"Attached File: ", attached)):
        if value:
            lines += keyword + value + CRLF
    return lines + CRLF + text + CRLF


def incoming_entry(archived, content, cut=False):
    """An entry as the archiving writes it; a cut one lacks the line end after the letter, as
    when a crash stopped the copy of a large letter after its first megabyte."""
    return (CRLF + b"Postlyne! INCOMING MAIL" + CRLF + b"Date/Time Archived  " + archived + CRLF
            + b"=" * 39 + CRLF + content + (b"" if cut else CRLF))


def outgoing_entry(letter):
    return CRLF + b"Postlyne! OUTGOING MAIL" + CRLF + b"=" * 30 + CRLF + letter


def big_letter():
    """About 400 KB: many ordinary lines, some far longer than a mail line may be."""
    lines = []
    for i in range(4000):
        lines.append(("Zeile %d: Grüße, naïve café, ½ ✓ and some plain words to fill it" % i)
                     .encode())
        if i % 500 == 0:
            lines.append(b"x" * 5000 + "ü".encode() + b" end")
        if i % 700 == 0:
            lines.append(b"From line %d  " % i)
    body = CRLF.join(lines) + CRLF
    return (b"Subj:\tThe long one\r\nDate:\t12/25/26 3:04:05 PM\r\nFrom:\tGuide Ann\r\n"
            b"To:\tGuest\r\n\r\n" + body)


CLIENT_TEXT = ("Subj:\tGrüße aus Köln – 東京\r\nDate:\tMon, Mar 4, 1996 9:12 AM\r\n"
               "From:\tGuide Ann\r\nTo:\tGuest,joe@example.com\r\nCC:\t\r\n\r\n"
               "Hello Guest,\r\nFrom here on\r\n>From there\r\n>>From everywhere\r\n"
               "two trailing  \r\n\tindented ü\r\n").encode()
NO_LINE_END = (b"Subj:\tCaf\xe9 au lait\r\nDate:\tsometime last week\r\nFrom:\tann@example.net\r\n"
               b"To:\tGuest\r\n\r\nfirst\rsecond (after a lone CR)\r\nFrom the end, no line end")
EMPTY_FIELDS = b"Subj:\t\r\nFrom:\tGuide Ann\r\nTo:\t\r\n\r\nOnly the text.\r\n"
INTERNET = (b"Subject: Re: lunch\r\nDate: Tue, 22 Dec 2026 10:00:00 +0100\r\n"
            b"From: Ann B <ann@example.net>\r\nReply-To: \"B, Ann\" <ann.b@example.net>\r\n"
            b"To: Guest, \"Smith, Joe\" <joe@example.com>\r\nCC: bob@example.org\r\n\r\n"
            b"Yes!\r\n> old text\r\n")
ZONED = (b"Subj:\tLunch\r\nDate:\t21-Dec-26 11:00:00 EST\r\nFrom:\tBobW\r\nTo:\tGuest\r\n"
         b"CC:\tCy Dawson, cy@mail.example.org\r\nCC:\tAnn Baker\r\n\r\nNoon?\x00\r\n")
HEADERS_ONLY = b"Subj:\tonly headers\r\nTo:\tGuest\r\n\r\n"
# Tabs and runs of spaces, at the ends too, and a subject long enough to be folded.
TABS = (b"Subj:\t\tone\ttab  two spaces\tend\t\r\nFrom:\tGuide Ann\r\nTo:\tGuest\r\n\r\n"
        b"From the start\r\n")
LONG_TABS = (b"Subj:\tRe: a subject long enough to be folded\tsomewhere in the middle of it,"
             b" with\ttabs and  double  spaces   here and there\r\nFrom:\tGuide Ann\r\n\r\nx\r\n")
# The first megabyte of a letter whose copy into the archive was cut short.
CUT = b"Subj:\tcut\r\nFrom:\tGuide Ann\r\n\r\n" + b"a long line of text " * 52429
ATTACHED_NAME = "Bericht für März – ein Name, der für eine Zeile zu lang ist (Entwurf 3).pdf"
ATTACHED_BYTES = bytes(range(256)) * 40 + b"From the file\n>From it\r\n"

# name, bytes, the Date header expected ("file" for the file's time)
LETTER_FILES = [
    ("~in000.bby", CLIENT_TEXT, datetime.datetime(1996, 3, 4, 9, 12, tzinfo=UTC)),
    ("~in001.bby", NO_LINE_END, "file"),
    ("~o$t000.bby", own_letter(b"queued", b"12/24/26 6:30:05 PM", b"Guest", b"Guide Ann,Jo",
                               attached="C:\\Dokumente\\Bericht für März.doc".encode()),
     datetime.datetime(2026, 12, 24, 18, 30, 5, tzinfo=UTC)),
    ("~in$n000.bby", EMPTY_FIELDS, "file"),
    # A queued letter without text: the message's body is empty.
    ("~o$t001.bby", b"Subj:  empty\r\nFrom: Guest\r\n\r\n", "file"),
    ("~in002.bby", big_letter(), datetime.datetime(2026, 12, 25, 15, 4, 5, tzinfo=UTC)),
    ("~in003.bby", HEADERS_ONLY, None),
    ("~in004.byy", ZONED, datetime.datetime(2026, 12, 21, 11, 0, tzinfo=datetime.timezone(
        datetime.timedelta(hours=-5)))),
    ("~in005.bby", TABS, "file"),
    ("~in006.bby", LONG_TABS, "file"),
    ("~in$a001.bby", INTERNET,
     datetime.datetime(2026, 12, 22, 10, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=1)))),
]

ARCHIVED = datetime.datetime(2026, 12, 24, 18, 30, 5, tzinfo=UTC)
# kind, the archive's "Date/Time Archived" text, letter bytes, the Date header expected
IN_ENTRIES = [
    ("in", b"12/24/26 6:30:05 PM", CLIENT_TEXT, datetime.datetime(1996, 3, 4, 9, 12, tzinfo=UTC)),
    ("in", b"12/24/26 6:30:05 PM", HEADERS_ONLY, None),
    ("in", b"12/24/26 6:30:05 PM", NO_LINE_END, ARCHIVED),
    ("in", b"not a time", NO_LINE_END + b"!", "file"),
    ("cut", b"12/24/26 6:30:05 PM", CUT, None),
    ("in", b"12/24/26 6:30:05 PM", big_letter(), datetime.datetime(2026, 12, 25, 15, 4, 5,
                                                                  tzinfo=UTC)),
]
OUT_ENTRIES = [
    ("out", None, own_letter("Über".encode(), b"12/24/26 6:30:05 PM", b"Guest", b"Guide Ann",
                             b"joe@example.com", text="Grüße\r\nFrom me\r\n".encode()),
     datetime.datetime(2026, 12, 24, 18, 30, 5, tzinfo=UTC)),
    # No sender and no text: the outgoing entry of an edited write window.
    ("out", None, own_letter(b"no sender", to=b"Guide Ann"), "file"),
]
# The archive ends inside its last letter.
CUT_AT_END = [("cut", b"12/24/26 6:30:05 PM", CUT, None)]


# --- Postlyne's reading ----------------------------------------------------------------

def postlyne_reads(directory, name, data):
    """The seven fields as the letter tool's read command gives them for `data` in a letter
    file called `name`; None when Postlyne cannot read it as a letter."""
    path = os.path.join(directory, name)
    with open(path, "wb") as f:
        f.write(data)
    out = subprocess.run([TOOL, "read", "--", name], cwd=directory, capture_output=True,
                         check=False).stdout
    os.remove(path)
    fields = json.loads(out)
    fields.pop("file")
    return None if "error" in fields else fields


def window_text(body):
    """The letter text with the read window's line breaks."""
    return body.replace("\r\n", "\n").replace("\r", "\n")


def expected_addresses(items):
    result = []
    for item in re.split(r",(?=(?:[^\"]*\"[^\"]*\")*[^\"]*$)", items):
        item = item.strip()
        if not item:
            continue
        if "@" in item:
            name, address = email.utils.parseaddr(item)
        else:
            name, address = item, item.replace(" ", "") + SUFFIX
        result.append((name, address))
    return result


def addresses(message, header):
    value = message[header]
    if value is None:
        return []
    return [(a.display_name, a.addr_spec) for a in value.addresses]


# --- Reading the mailboxes back ----------------------------------------------------------

def mbox_messages(path):
    """The messages as the older mbox readers take them, without undoing any quoting: the
    export writes no line that the mbox forms quote differently."""
    box = mailbox.mbox(path, create=False)
    return [(box.get_message(key).get_from(), box.get_bytes(key)) for key in box.keys()]


def check_message(what, raw, expected, date, attached=None):
    check(all(b < 0x80 for b in raw.split(b"\n\n", 1)[0]), what + ": header not ASCII")
    check(max(len(line) for line in raw.split(b"\n")) <= 998, what + ": a line over 998 bytes")
    check(b"\0" not in raw and b"\r" not in raw, what + ": a NUL or a CR in the message")
    message = email.message_from_bytes(raw, policy=email.policy.default)
    check(message["MIME-Version"] == "1.0", what + ": MIME-Version")
    if attached is None:
        text = message
        check(message.get_content_type() == "text/plain", what + ": content type")
    else:
        # The text first, then the file with its name and a type by that name.
        parts = list(message.iter_parts())
        check(message.get_content_type() == "multipart/mixed" and len(parts) == 2,
              what + ": multipart/mixed with two parts")
        text = parts[0]
        check(text.get_content_type() == "text/plain", what + ": the text first")
        name, data = attached
        check(parts[1].get_filename() == name, "%s: file name %r" % (what, parts[1].get_filename()))
        check(parts[1].get_content_type() == "application/pdf", what + ": the file's type")
        check(parts[1].get_payload(decode=True) == data, what + ": the file's bytes")
    check(text.get_content_charset() == "utf-8", what + ": charset")
    check(message["Subject"] == (expected["Subject"] or None),
          "%s: Subject %r, not %r" % (what, message["Subject"], expected["Subject"]))
    for header, field in (("From", "From"), ("To", "To"), ("Cc", "CC")):
        got = addresses(message, header)
        want = expected_addresses(expected[field])
        check(got == want, "%s: %s %r, not %r" % (what, header, got, want))
    check(message["X-Postlyne-Date"] == (expected["Date"] or None),
          "%s: X-Postlyne-Date %r" % (what, message["X-Postlyne-Date"]))
    check(message["X-Postlyne-Attached-File"] == (expected["AttachedFile"] or None),
          "%s: X-Postlyne-Attached-File %r" % (what, message["X-Postlyne-Attached-File"]))
    got_date = message["Date"].datetime
    check(got_date == date and got_date.utcoffset() == date.utcoffset(),
          "%s: Date %s, not %s" % (what, got_date, date))
    check(re.fullmatch(r"<[0-9a-f]{32}@postlyne\.invalid>", message["Message-ID"] or ""),
          what + ": Message-ID " + str(message["Message-ID"]))
    body = text.get_content()
    want = window_text(expected["Body"])
    if body != want:
        at = next((i for i, (a, b) in enumerate(zip(body, want)) if a != b),
                  min(len(body), len(want)))
        check(False, "%s: text differs at character %d: %r, not %r"
              % (what, at, body[at:at + 40], want[at:at + 40]))
    return message["Message-ID"]


def main():
    work = tempfile.mkdtemp(prefix="postlyne-export-test-")
    scratch = os.path.join(work, "scratch")
    os.mkdir(scratch)

    attached_path = os.path.join(work, ATTACHED_NAME)
    with open(attached_path, "wb") as f:
        f.write(ATTACHED_BYTES)
    letter_files = LETTER_FILES + [
        ("~o$t002.bby", own_letter(b"with a file", b"12/24/26 6:30:05 PM", b"Guest", b"Guide Ann",
                                   attached=attached_path.encode(), text=b"See the file.\r\n"),
         datetime.datetime(2026, 12, 24, 18, 30, 5, tzinfo=UTC))]
    attachments = {"~o$t002.bby": (ATTACHED_NAME, ATTACHED_BYTES)}

    names = []
    expected = []  # (what, fields, date)
    for name, data, date in letter_files:
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (FILE_TIME.timestamp(), FILE_TIME.timestamp()))
        names.append(name)
        fields = postlyne_reads(scratch, name, data)
        check((fields is None) == (date is None), name + ": readable as expected")
        if fields is not None:
            expected.append((name, fields, FILE_TIME if date == "file" else date))

    unreadable = []  # the messages of the entries that cannot be exported
    for archive, entries in (("inmail.txt", IN_ENTRIES), ("outmail.txt", OUT_ENTRIES),
                             ("cutmail.txt", CUT_AT_END)):
        data = b""
        for number, (kind, archived, letter, date) in enumerate(entries):
            if kind == "cut":
                unreadable.append("postlyne-letter: %s: entry at line %d (byte %d): error 62 "
                                  "(the archive ends inside the letter"
                                  % (archive, data.count(b"\n") + 2, len(data) + 2))
                data += incoming_entry(archived, letter, cut=True)
                continue
            if kind == "in":
                if date is None:
                    unreadable.append("postlyne-letter: %s: entry at line %d (byte %d): error 62 "
                                      % (archive, data.count(b"\n") + 2, len(data) + 2))
                data += incoming_entry(archived, letter)
                fields = postlyne_reads(scratch, "entry.bby", letter)
            else:
                data += outgoing_entry(letter)
                fields = postlyne_reads(scratch, "~o$t999.bby", letter)
            check((fields is None) == (date is None), "%s entry %d: readable" % (archive, number))
            if fields is not None:
                expected.append(("%s entry %d" % (archive, number), fields,
                                 FILE_TIME if date == "file" else date))
        path = os.path.join(work, archive)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (FILE_TIME.timestamp(), FILE_TIME.timestamp()))
        names.append(archive)
    names.append("missing.bby")

    # An mbox to a file (replacing what stood there), to standard output, and a Maildir.
    target = os.path.join(work, "mail.mbox")
    with open(target, "wb") as f:
        f.write(b"old contents\n")
    run = subprocess.run([TOOL, "export", "--mbox", "-o", target, "--"] + names, cwd=work,
                         capture_output=True, check=False)
    check(run.returncode == 1, "exit status %d with unreadable letters" % run.returncode)
    errors = run.stderr.decode()
    warning = ("postlyne-letter: ~o$t000.bby: warning: the attached file "
               "C:\\Dokumente\\Bericht für März.doc cannot be read")
    for message in ["postlyne-letter: ~in003.bby: error 62 ", "postlyne-letter: missing.bby: "
                    "error 53 ", warning] + unreadable:
        check(message in errors, "standard error names %r: %r" % (message, errors))
    check(errors.count("\n") == 3 + len(unreadable), "every error reported once: %r" % errors)
    stdout = subprocess.run([TOOL, "export", "--mbox", "--"] + names, cwd=work,
                            capture_output=True, check=False).stdout
    with open(target, "rb") as f:
        written = f.read()
    check(stdout == written, "standard output and -o give the same mbox")
    # A Maildir whose parent folders are missing.
    maildir = os.path.join(work, "missing", "parents", "Mail")
    run = subprocess.run([TOOL, "export", "--maildir", maildir, "--"] + names, cwd=work,
                         capture_output=True, check=False)
    check(run.returncode == 1, "Maildir exit status %d" % run.returncode)

    # Lines that the mbox forms would quote have their first character encoded; no line of
    # a message starts with '>'s and "From ".
    for line in (b"\n=46rom here on\n", b"\n=3EFrom there\n", b"\n=3E>From everywhere\n",
                 b"\n=46rom me\n"):
        check(line in written, "mbox holds %r" % line)
    check(not re.search(rb"(?m)^>+From ", written), "no quoted From line in the mbox")

    messages = mbox_messages(target)
    check(len(messages) == len(expected), "%d messages, not %d" % (len(messages), len(expected)))
    ids = []
    for (what, fields, date), (envelope, raw) in zip(expected, messages):
        ids.append(check_message(what, raw, fields, date, attachments.get(what)))
        check(envelope.split(" ", 1)[0] == (expected_addresses(fields["From"])[:1]
                                            or [("", "MAILER-DAEMON")])[0][1],
              "%s: envelope sender %r" % (what, envelope))
    for i, (what, fields, _) in enumerate(expected):
        for j in range(i):
            check((ids[i] == ids[j]) == (fields == expected[j][1]),
                  "%s and %s: the same id exactly for the same letter" % (what, expected[j][0]))

    # The Maildir holds the very same messages, delivered into new/.
    box = mailbox.Maildir(maildir, factory=None, create=False)
    check(os.listdir(os.path.join(maildir, "tmp")) == [], "tmp/ is empty")
    check(os.listdir(os.path.join(maildir, "cur")) == [], "cur/ is empty")
    delivered = sorted(box.get_bytes(key) for key in box.keys())
    check(len(os.listdir(os.path.join(maildir, "new"))) == len(expected), "messages in new/")
    check(delivered == sorted(raw for _, raw in messages), "the Maildir's messages are the mbox's")

    # A second export into the same Maildir delivers nothing again.
    run = subprocess.run([TOOL, "export", "--maildir", maildir, "--"] + names, cwd=work,
                         capture_output=True, check=False)
    check(len(os.listdir(os.path.join(maildir, "new"))) == len(expected)
          and os.listdir(os.path.join(maildir, "tmp")) == [], "nothing delivered twice")
    check(("%d letters were in %s already" % (len(expected), maildir)) in run.stderr.decode(),
          "the second export says so: %r" % run.stderr)

    # An archive of many entries, exported in parts on several threads, gives the very
    # messages of its letters as files, in their order.
    many = os.path.join(work, "many")
    os.mkdir(many)
    archive = b""
    for i in range(700):
        letter = (b"Subj:\tletter %d\r\nDate:\t%d-Dec-26 11:%02d:00 EST\r\nFrom:\tGuide Ann\r\n"
                  b"To:\tGuest\r\n\r\n" % (i, 1 + i % 28, i % 60)) + b"text of %d\r\n" % i * (1 + i % 9)
        archive += incoming_entry(b"12/24/26 6:30:05 PM", letter)
        with open(os.path.join(many, "~in%03d.bby" % i), "wb") as f:
            f.write(letter)
    with open(os.path.join(many, "inmail.txt"), "wb") as f:
        f.write(archive)
    letters = sorted(n for n in os.listdir(many) if n.endswith(".bby"))
    from_files = subprocess.run([TOOL, "export", "--mbox", "--"] + letters, cwd=many,
                                capture_output=True, check=False).stdout
    from_archive = subprocess.run([TOOL, "export", "--mbox", "inmail.txt"], cwd=many,
                                  capture_output=True, check=False).stdout
    check(from_files.count(b"From GuideAnn@aol.com ") == 700
          and from_files == from_archive, "an archive of 700 entries gives its letters' messages")

    # --append adds to the mbox; the help says that -o replaces it.
    appended = os.path.join(work, "appended.mbox")
    for _ in range(2):
        run = subprocess.run([TOOL, "export", "--mbox", "-o", appended, "--append", "~in000.bby"],
                             cwd=work, capture_output=True, check=False)
        check(run.returncode == 0, "--append exit status %d" % run.returncode)
    check(len(mbox_messages(appended)) == 2, "--append added to the mbox")
    usage = subprocess.run([TOOL, "export", "--help"], capture_output=True, check=False).stdout
    check(b"replaced" in usage and b"--append" in usage, "the help tells -o replaces FILE")

    # Exporting again gives the same ids; exporting only good letters succeeds.
    again = subprocess.run([TOOL, "export", "--mbox", "~in000.bby", "~in002.bby"], cwd=work,
                           capture_output=True, check=False)
    check(again.returncode == 0 and again.stderr == b"", "good letters export with status 0")
    check(re.findall(rb"Message-Id: (\S+)", again.stdout)
          == [ids[0].encode(), ids[5].encode()], "the same ids on a second export")
    usage = subprocess.run([TOOL, "export", "~in000.bby"], cwd=work, capture_output=True,
                           check=False)
    check(usage.returncode == 2, "no --mbox nor --maildir is bad usage")

    # An mbox file is never replaced by nothing, nor written over a file being exported.
    for arguments, status in ((["-o", target, "missing.bby"], 1),
                              (["-o", "inmail.txt", "~in000.bby", "inmail.txt"], 2)):
        kept = {name: open(os.path.join(work, name), "rb").read()
                for name in ("mail.mbox", "inmail.txt")}
        run = subprocess.run([TOOL, "export", "--mbox"] + arguments, cwd=work,
                             capture_output=True, check=False)
        check(run.returncode == status, "%s: exit status %d" % (arguments, run.returncode))
        for name, data in kept.items():
            check(open(os.path.join(work, name), "rb").read() == data,
                  "%s: %s left as it was" % (arguments, name))

    if FAILURES:
        for failure in FAILURES:
            print("FAIL:", failure)
        print("kept for a look:", work)
        return 1
    subprocess.run(["rm", "-rf", work], check=False)
    print("%d messages read back by mailbox and email: every field and text as shown"
          % len(expected))
    return 0


if __name__ == "__main__":
    sys.exit(main())
