"""karil key, request, authority, issue, revoke and crl, judged by openssl."""

import json
import re
import shutil
import stat
import subprocess
from pathlib import Path

import pytest
from conftest import TOOL, karil, once, openssl, refused

SUBJECT = "C=CN,ST=上海,L=浦东,O=演示\\, Ltd,OU=一,OU=二,CN=www.example.com,E=a@example.com"
IN_UTF8 = ("-nameopt", "utf8,sep_multiline,sname")


def mode(path):
    return stat.S_IMODE(path.stat().st_mode)


def make_authority():
    karil("authority", "ca", "--subject", "C=CN,O=演示,CN=Demo Root", "--days", 700, umask=0)
    karil("key", "-o", "leaf.key", umask=0)
    karil(
        "request",
        "--key",
        "leaf.key",
        "--subject",
        SUBJECT,
        "--dns",
        "a.example.com",
        "--dns",
        "*.b.example.com",
        "-o",
        "leaf.csr",
    )


@pytest.fixture(scope="module")
def made(tmp_path_factory):
    return once(tmp_path_factory, make_authority)


@pytest.fixture
def ca(made, folder):
    return shutil.copytree(made, folder, dirs_exist_ok=True) / "ca"


def issue(*arguments, **others):
    """The serial number of a certificate that is issued to cert.pem."""
    said = karil("issue", "--authority", "ca", "-o", "cert.pem", *arguments, **others).stdout.decode()
    return re.match(r"issued ([0-9A-F]{32}), valid until ", said)[1]


def entries(crl):
    """The revoked ones in a CRL: serial number, date and reason."""
    text = openssl("crl", "-in", crl, "-noout", "-text", "-CAfile", "ca/authority.pem")
    pattern = r"Serial Number: (\w+)\n +Revocation Date: (.*)\n(?: +CRL entry extensions:\n.*Reason Code: \n +(.*)\n)?"
    return re.findall(pattern, text)


@pytest.mark.parametrize("bits", [1024, 2048, 3072, 4096])
def test_key(folder, bits):
    karil("key", "--bits", bits, "-o", "key", umask=0)
    text = openssl("rsa", "-in", "key", "-check", "-noout", "-text")
    assert "RSA key ok" in text and f"Private-Key: ({bits} bit" in text and "publicExponent: 65537" in text
    assert mode(folder / "key") == 0o600 and (folder / "key").read_text().startswith("-----BEGIN RSA PRIVATE KEY-----")


@pytest.mark.parametrize(
    "form, coding, digest",
    [
        (["rsa", "-traditional"], "PEM", "sha1"),
        (["rsa", "-traditional"], "DER", "sha256"),
        (["pkcs8", "-topk8", "-nocrypt"], "PEM", "sha384"),
        (["pkcs8", "-topk8", "-nocrypt"], "DER", "sha512"),
    ],
)
def test_request_with_every_form_of_key(folder, form, coding, digest):
    openssl("genrsa", "-out", "made", "1024")
    openssl(*form, "-in", "made", "-outform", coding, "-out", "key")
    karil("request", "--key", "key", "--subject", "CN=a", "--digest", digest, "-o", "csr")
    openssl("req", "-in", "csr", "-noout", "-verify")
    assert f"Signature Algorithm: {digest}WithRSA" in openssl("req", "-in", "csr", "-noout", "-text")


def test_names_arrive_as_they_were_typed(ca):
    want = "    ".join(
        [
            "subject=\n",
            "C=CN\n",
            "ST=上海\n",
            "L=浦东\n",
            "O=演示, Ltd\n",
            "OU=一\n",
            "OU=二\n",
            "CN=www.example.com\n",
            "emailAddress=a@example.com\n",
        ]
    )
    assert openssl("req", "-in", "leaf.csr", "-noout", "-verify", "-subject", *IN_UTF8) == want
    assert "DNS:a.example.com, DNS:*.b.example.com" in openssl("req", "-in", "leaf.csr", "-noout", "-text")
    issue("leaf.csr")
    assert openssl("x509", "-in", "cert.pem", "-noout", "-subject", *IN_UTF8) == want
    assert "CN = Demo Root" in openssl("x509", "-in", "cert.pem", "-noout", "-issuer")


@pytest.mark.parametrize(
    "profile, usages, others, purpose",
    [
        ("server", "Digital Signature, Key Encipherment", ["TLS Web Server Authentication", "CA:FALSE"], "sslserver"),
        ("client", "Digital Signature", ["TLS Web Client Authentication", "CA:FALSE"], "sslclient"),
        (
            "person",
            "Digital Signature, Non Repudiation, Key Encipherment",
            ["TLS Web Client Authentication, E-mail Protection", "CA:FALSE"],
            "smimesign",
        ),
        ("ca", "Certificate Sign, CRL Sign", ["CA:TRUE, pathlen:0"], "crlsign"),
    ],
)
def test_profiles(ca, profile, usages, others, purpose):
    serial = issue("leaf.csr", "--profile", profile, "--chain", "chain.pem")
    lines = [line.strip() for line in openssl("x509", "-in", "cert.pem", "-noout", "-text").splitlines()]
    assert usages in lines and set(others) <= set(lines)
    assert ("X509v3 Extended Key Usage:" in lines) == (profile != "ca")
    openssl("verify", "-x509_strict", "-purpose", purpose, "-CAfile", "ca/authority.pem", "cert.pem")
    key_id = openssl("x509", "-in", "cert.pem", "-noout", "-ext", "subjectKeyIdentifier").split()[-1]
    key = openssl("x509", "-in", "cert.pem", "-noout", "-ocspid").split("Public key OCSP hash: ")[1].strip()
    assert key_id.replace(":", "") == key
    assert openssl("x509", "-in", "cert.pem", "-noout", "-serial").strip() == f"serial={serial}"
    cert = (ca / "issued" / f"{serial}.pem").read_bytes()
    assert (ca.parent / "chain.pem").read_bytes() == cert + (ca / "authority.pem").read_bytes()


def test_files_of_an_authority(ca):
    issue("leaf.csr", umask=0o022)
    karil("crl", "--authority", "ca", "-o", "out.pem", umask=0o022)
    assert mode(ca / "authority.key") == 0o600 and mode(ca / "crl.pem") == 0o644
    assert sorted(each.name for each in ca.iterdir()) == [
        "authority.key",
        "authority.pem",
        "crl.pem",
        "index.json",
        "issued",
    ]
    assert (ca / "crl.pem").read_bytes() == (ca.parent / "out.pem").read_bytes()


# East of UTC a certificate would begin in the future for others if local time were written.
@pytest.mark.parametrize(
    "zone, shown", [("Asia/Shanghai", "+08:00"), ("America/Bogota", "-05:00"), ("UTC", "+00:00")]
)
def test_dates_are_utc_whatever_the_zone(ca, zone, shown):
    said = karil("issue", "--authority", "ca", "leaf.csr", "-o", "cert.pem", env={"TZ": zone}).stdout.decode()
    openssl("verify", "-CAfile", "ca/authority.pem", "cert.pem")
    openssl("x509", "-in", "cert.pem", "-noout", "-checkend", 365 * 86400 - 100)
    openssl("x509", "-in", "cert.pem", "-noout", "-checkend", 365 * 86400 + 100, status=1)
    assert shown in said
    karil("revoke", "cert.pem", "--authority", "ca", env={"TZ": zone})
    karil("crl", "--authority", "ca", env={"TZ": zone})
    done = subprocess.run(
        ["openssl", "verify", "-crl_check", "-CAfile", "ca/authority.pem", "-CRLfile", "ca/crl.pem", "cert.pem"],
        capture_output=True,
        check=False,
    )
    assert b"certificate revoked" in done.stderr and b"not yet valid" not in done.stderr


def test_revocation(ca):
    first, second, third = (issue("leaf.csr") for _ in range(3))
    karil("revoke", f"ca/issued/{first}.pem", "--authority", "ca", "--reason", "keyCompromise")
    karil("crl", "--authority", "ca")
    before = entries("ca/crl.pem")
    assert [(serial, reason) for serial, _, reason in before] == [(first, "Key Compromise")]
    typed = ":".join(re.findall("..", second.lower()))
    karil("revoke", typed, "--authority", "ca")
    karil("crl", "--authority", "ca", "--days", 3)
    after = entries("ca/crl.pem")
    assert sorted((serial, reason) for serial, _, reason in after) == sorted([(first, "Key Compromise"), (second, "")])
    assert before[0] in after
    assert openssl("crl", "-in", "ca/crl.pem", "-noout", "-crlnumber").strip() == "crlNumber=0x02"
    check = ("verify", "-crl_check", "-CAfile", "ca/authority.pem", "-CRLfile", "ca/crl.pem")
    openssl(*check, f"ca/issued/{third}.pem")
    openssl(*check, f"ca/issued/{second}.pem", status=2)


# A number whose first bit is set needs a sign octet.
@pytest.mark.parametrize("last, following", [(127, "0x80"), (255, "0x0100"), (2**63 - 1, "0x8000000000000000")])
def test_number_of_the_list(ca, last, following):
    index = json.loads((ca / "index.json").read_text())
    (ca / "index.json").write_text(json.dumps({**index, "crlNumber": last}))
    karil("crl", "--authority", "ca")
    assert openssl("crl", "-in", "ca/crl.pem", "-noout", "-crlnumber").strip() == f"crlNumber={following}"


def test_runs_at_the_same_time_lose_nothing(ca):
    command = [TOOL, "issue", "--authority", "ca", "leaf.csr"]
    runs = [subprocess.Popen(command, stdout=subprocess.DEVNULL) for _ in range(8)]
    assert [each.wait() for each in runs] == [0] * 8
    issued = json.loads((ca / "index.json").read_text())["issued"]
    assert len(issued) == 8 == len(list((ca / "issued").iterdir()))
    assert {f"{serial}.pem" for serial in issued} == {each.name for each in (ca / "issued").iterdir()}


def tampered(pem):
    """The request with a letter of its subject changed."""
    der = karil("convert", "--to", "der", pem).stdout
    Path("csr.der").write_bytes(der.replace(b"www.example.com", b"www.exbmple.com"))
    return "csr.der"


@pytest.mark.parametrize(
    "command, status, words",
    [
        ("request --key leaf.key --subject CN", 2, "KEY=VALUE"),
        ("request --key leaf.key --subject C=cn", 2, "two capital letters"),
        ("request --key leaf.key --subject C=CHN", 2, "two capital letters"),
        ("request --key leaf.key --subject CN=", 2, "no value"),
        ("request --key leaf.key --subject UID=a", 2, "not one of"),
        ("request --key leaf.key --subject CN=a,", 2, "KEY=VALUE"),
        ("request --key leaf.key --subject E=ü@a", 2, "cannot hold"),
        ("request --key leaf.key --subject CN=a\tb", 2, "cannot hold"),
        ("request --key leaf.key --subject CN=😀", 2, "code page 936"),
        ("request --key leaf.key --subject CN=" + 65 * "中", 2, "more than 64"),
        ("request --key leaf.key --subject CN=a --dns a..b", 2, "no DNS name"),
        ("request --key leaf.csr --subject CN=a", 3, "no private RSA key"),
        ("request --key none --subject CN=a", 3, "No such file"),
        ("key -o leaf.key", 2, "is there already"),
        ("authority ca --subject CN=a", 2, "is there already"),
        ("authority late --subject CN=a --days 8000", 2, "19 January 2038"),
        ("issue --authority ca leaf.csr --days 701", 2, "outlive its authority"),
        ("issue --authority ca leaf.key", 3, "KACERT_"),
        ("issue --authority none leaf.csr", 3, "No such file"),
        ("issue --authority ca ec.csr", 3, "no RSA key"),
        ("issue --authority ca TAMPERED", 1, "not by its own key"),
        ("revoke 1234 --authority ca", 2, "no certificate with the serial number 1234"),
        ("revoke none.pem --authority ca", 2, "neither a file nor a serial number"),
        ("revoke other/authority.pem --authority ca", 2, "another authority"),
        ("revoke REVOKED --authority ca", 2, "was revoked on"),
        ("crl --authority damaged", 3, "index.json"),
        ("crl --authority odd", 3, "no serial number"),
    ],
)
def test_refusals(ca, command, status, words):
    arguments = command.split(" ")
    if "ec.csr" in arguments:
        openssl(
            "req",
            "-new",
            "-newkey",
            "ec",
            "-pkeyopt",
            "ec_paramgen_curve:P-256",
            "-noenc",
            "-keyout",
            "ec.key",
            "-subj",
            "/CN=a",
            "-out",
            "ec.csr",
        )
    for name, index in (
        ("damaged", '{"format": 1'),
        ("odd", '{"format":1,"crlNumber":1,"issued":{"xy":{' '"subject":"","notAfter":1,"revoked":1,"reason":0}}}'),
    ):
        if name in arguments:
            ca.rename(name)
            (ca.parent / name / "index.json").write_text(index)
    if "other/authority.pem" in arguments:
        karil("authority", "other", "--subject", "CN=a", "--bits", 1024)
    if "REVOKED" in arguments:
        arguments[1] = issue("leaf.csr")
        karil(*arguments)
    arguments = [tampered("leaf.csr") if each == "TAMPERED" else each for each in arguments]
    assert words in refused(karil(*arguments, status=status))
    assert mode(ca.parent / "leaf.key") == 0o600
