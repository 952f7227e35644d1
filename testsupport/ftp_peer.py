#!/usr/bin/python3
"""A small FTP server for tests of the FTP uploads (python3-pyftpdlib).

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once it accepts.
One account, whose home is <dir>; what it receives stays there under the
name it was stored as. Active (PORT/EPRT) and passive transfers both work.

Options:
  --dir DIR                 the account's home (required)
  --user U --password P     the account (required)
  --refuse-uploads          every STOR is answered 550 (nothing is kept)
"""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--dir", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--refuse-uploads", action="store_true")
    a = p.parse_args()
    os.makedirs(a.dir, exist_ok=True)
    logging.basicConfig(level=logging.CRITICAL)

    authorizer = DummyAuthorizer()
    # Without "w" every upload is refused with 550.
    authorizer.add_user(a.user, a.password, a.dir, perm="elr" if a.refuse_uploads else "elradfmw")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    Handler.banner = "test peer ready"
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever(timeout=0.2)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
