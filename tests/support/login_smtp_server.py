"""An SMTP server on loopback for the tests that asks for a login, as school mail servers do.

    login_smtp_server.py DIR PORT MODE USER PASSWORD

MODE "starttls": STARTTLS, and AUTH only inside it, required; "smtps": TLS from the first byte, AUTH required;
"plain": no TLS at all, AUTH offered in the clear but not required (a client must not take the offer). The certificate, for 127.0.0.1, is signed by an
authority made here with openssl (DIR/ca.pem), which only a test trusts. Messages go to the Maildir DIR/mail;
each AUTH command that arrives is noted in DIR/auth.log, the right login accepted, any other refused.
"""
import os
import ssl
import subprocess
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.handlers import Mailbox
from aiosmtpd.smtp import SMTP, AuthResult

folder, port, mode, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]


def openssl(*args):
    subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)


def make_certificates():
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *key, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Lendora test CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
    openssl("req", *key, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "san.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.pem", "-days", "2", "-extfile", "san.ext")


class NotingSmtp(SMTP):
    async def smtp_AUTH(self, arg):
        with open(os.path.join(folder, "auth.log"), "a") as log:
            log.write("AUTH %s\n" % (arg or "").split(" ")[0])
        return await super().smtp_AUTH(arg)


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login == user.encode() and auth_data.password == password.encode()
    return AuthResult(success=ok, handled=False)


class LoginController(Controller):
    def factory(self):
        return NotingSmtp(self.handler, **self.SMTP_kwargs)


make_certificates()
context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
options = dict(authenticator=authenticator, auth_required=mode != "plain", auth_require_tls=mode == "starttls")
if mode == "starttls":
    options.update(tls_context=context, require_starttls=True)
controller = LoginController(Mailbox(os.path.join(folder, "mail")), hostname="127.0.0.1", port=port,
                             ssl_context=context if mode == "smtps" else None, **options)
controller.start()
print("ready", flush=True)
while True:
    time.sleep(3600)
