#!/usr/bin/env python3
"""A whole FTP session with Python's ftplib in active mode against the server under test.

Usage: ftp_client_session.py PORT USER PASSWORD
Prints "ok" and exits 0 when every step gave what it should; else prints the failed step.
"""
import ftplib
import io
import os
import sys


def check(condition, what):
    if not condition:
        print("FAILED: " + what)
        sys.exit(1)


def main():
    port, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", port)
    check(ftp.getwelcome() == "220 FtpSvr", "greeting " + ftp.getwelcome())
    ftp.set_pasv(False)
    check(ftp.login(user, password) == "230 User %s logged in." % user, "login")

    check(ftp.sendcmd("XMKD upload") == "257 MKD command successful.", "XMKD")
    ftp.cwd("upload")
    check(ftp.pwd() == "/upload", "PWD " + ftp.pwd())

    blob = os.urandom(300000) + bytes(range(256)) + b"\r\n\n\r\x00"
    reply = ftp.storbinary("STOR blob.bin", io.BytesIO(blob))
    check(reply == "226 Transfer complete.", "STOR " + reply)

    lines = []
    ftp.retrlines("LIST", lines.append)
    check(len(lines) == 1 and lines[0].endswith(" blob.bin") and (" %d " % len(blob)) in lines[0],
          "LIST %r" % lines)
    check(ftp.nlst() == ["blob.bin"], "NLST")

    fetched = io.BytesIO()
    reply = ftp.retrbinary("RETR blob.bin", fetched.write)
    check(reply == "226 Transfer complete.", "RETR " + reply)
    check(fetched.getvalue() == blob, "RETR content differs")

    check(ftp.delete("blob.bin") == "250 DELE command successful.", "DELE")
    ftp.cwd("..")
    check(ftp.pwd() == "/", "PWD after CWD ..")
    check(ftp.sendcmd("XRMD upload") == "250 RMD command successful.", "XRMD")
    check(ftp.nlst() == [] or "upload" not in ftp.nlst(), "folder removed")
    ftp.quit()

    refused = ftplib.FTP()
    refused.connect("127.0.0.1", port)
    try:
        refused.login(user, password + "-wrong")
        check(False, "wrong password accepted")
    except ftplib.error_perm as error:
        check(str(error) == "530 Access denied", "wrong password reply " + str(error))
    refused.close()
    print("ok")


if __name__ == "__main__":
    main()
