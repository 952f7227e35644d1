#!/usr/bin/python3
"""A small SMTP server for tests of the mail sending (python3-aiosmtpd).

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once it accepts.
Every accepted message is written raw to <dir>/mail-<n>.eml, with its
envelope in <dir>/mail-<n>.env ("FROM <addr>" and "TO <addr>" lines); every
connection adds a line to <dir>/connections.

Options:
  --dir DIR            where messages and the connection count go (required)
  --user U --password P  AUTH PLAIN/LOGIN against this account (plain text allowed)
  --require-auth       refuse MAIL before a successful AUTH
  --starttls CERT KEY  offer STARTTLS with this certificate
  --require-starttls   refuse everything but EHLO/STARTTLS/QUIT before TLS
  --tls CERT KEY       implicit TLS from the first byte
  --refuse ADDR        answer 550 to RCPT TO of this address (repeatable)
  --silent             accept connections and never say a word
"""
import argparse
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--dir", required=True)
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--require-auth", action="store_true")
    p.add_argument("--starttls", nargs=2)
    p.add_argument("--require-starttls", action="store_true")
    p.add_argument("--tls", nargs=2)
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--silent", action="store_true")
    a = p.parse_args()
    os.makedirs(a.dir, exist_ok=True)
    counter = {"mail": 0}

    def note_connection():
        with open(os.path.join(a.dir, "connections"), "a") as f:
            f.write("1\n")

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address in a.refuse:
                return "550 5.1.1 mailbox unavailable"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            counter["mail"] += 1
            n = counter["mail"]
            with open(os.path.join(a.dir, "mail-%d.eml" % n), "wb") as f:
                f.write(envelope.original_content)
            with open(os.path.join(a.dir, "mail-%d.env" % n), "w") as f:
                f.write("FROM %s\n" % envelope.mail_from)
                for t in envelope.rcpt_tos:
                    f.write("TO %s\n" % t)
            return "250 Message accepted"

    def authenticator(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword):
            ok = (auth_data.login.decode() == (a.user or "") and auth_data.password.decode() == (a.password or ""))
            return AuthResult(success=ok, handled=False)
        return AuthResult(success=False, handled=False)

    def context(pair):
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(pair[0], pair[1])
        return ctx

    class CountingSMTP(SMTP):
        def connection_made(self, transport):
            note_connection()
            super().connection_made(transport)

    def factory():
        kw = {}
        if a.user is not None:
            kw.update(authenticator=authenticator, auth_require_tls=False, auth_required=a.require_auth)
        if a.starttls:
            kw.update(tls_context=context(a.starttls), require_starttls=a.require_starttls)
        return CountingSMTP(Handler(), hostname="peer.test", **kw)

    async def serve():
        loop = asyncio.get_running_loop()
        if a.silent:
            async def hold(reader, writer):
                note_connection()
                await asyncio.sleep(3600)
            server = await asyncio.start_server(hold, "127.0.0.1", 0)
        else:
            server = await loop.create_server(factory, "127.0.0.1", 0,
                                              ssl=context(a.tls) if a.tls else None)
        port = server.sockets[0].getsockname()[1]
        print("PORT %d" % port, flush=True)
        async with server:
            await server.serve_forever()

    try:
        asyncio.run(serve())
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
