# An SSH console client of the end-to-end scripts, on paramiko: logs in to HOST:PORT as USER with
# a password (--password) or a private key file (--key), then runs one command (--exec LINE) or
# sends lines to a shell (--shell LINE...) and waits until the answers hold --expect. Prints the
# answers. Exit code 0 when answered, 3 when the login was refused, 1 otherwise.
import argparse
import sys

import paramiko

parser = argparse.ArgumentParser()
parser.add_argument("host")
parser.add_argument("port", type=int)
parser.add_argument("user")
parser.add_argument("--password")
parser.add_argument("--key")
parser.add_argument("--known-hosts", required=True)
parser.add_argument("--exec", dest="command")
parser.add_argument("--shell", nargs="*")
parser.add_argument("--expect", required=True)
args = parser.parse_args()

client = paramiko.SSHClient()
client.load_host_keys(args.known_hosts)
client.set_missing_host_key_policy(paramiko.RejectPolicy())
try:
    client.connect(args.host, args.port, args.user, password=args.password, key_filename=args.key,
                   look_for_keys=False, allow_agent=False, timeout=30, banner_timeout=30, auth_timeout=30)
except paramiko.AuthenticationException as refused:
    print("refused:", refused)
    sys.exit(3)
channel = client.get_transport().open_session()
if args.command is not None:
    channel.exec_command(args.command)
else:
    channel.invoke_shell()
    channel.sendall("".join(line + "\r" for line in args.shell).encode())
answer = b""
expected = args.expect.encode().decode("unicode_escape").encode("latin-1")
while expected not in answer:
    more = channel.recv(4096)
    if not more:
        break
    answer += more
print(answer.decode("latin-1"))
client.close()
sys.exit(0 if expected in answer else 1)
