#!/usr/bin/env python3
"""Checks the ad-hoc code signature of every slice of a Mach-O file (thin or universal), as
macOS does before it runs the code: the slice has an LC_CODE_SIGNATURE load command, its blob
holds a SHA-256 CodeDirectory, and each page hash in it matches the slice's bytes as they are
in this file (a signature made before llvm-lipo merged the slices must still hold after).

    check-macho-signature.py FILE [ARCH...]

Checks the named architectures (arm64, x86_64), all slices when none is named. Prints one line a
slice; exits 1 when a named slice is missing or a signature is missing or wrong."""
import hashlib
import struct
import sys

FAT_MAGIC = 0xCAFEBABE
MH_MAGIC_64 = 0xFEEDFACF
LC_CODE_SIGNATURE = 0x1D
CSMAGIC_EMBEDDED_SIGNATURE = 0xFADE0CC0
CSMAGIC_CODEDIRECTORY = 0xFADE0C02
CS_HASHTYPE_SHA256 = 2
CS_ADHOC = 0x2
CPU_NAMES = {0x0100000C: "arm64", 0x01000007: "x86_64"}


def slices(data):
    """(architecture name, bytes of the slice) of a thin or universal file."""
    if struct.unpack_from(">I", data)[0] == FAT_MAGIC:
        count = struct.unpack_from(">I", data, 4)[0]
        for index in range(count):
            cpu, _, offset, size, _ = struct.unpack_from(">iiIII", data, 8 + 20 * index)
            yield CPU_NAMES.get(cpu & 0xFFFFFFFF, hex(cpu)), data[offset:offset + size]
    else:
        cpu = struct.unpack_from("<I", data, 4)[0]
        yield CPU_NAMES.get(cpu, hex(cpu)), data


def check_slice(image):
    """A description of the slice's valid signature; raises ValueError for a missing or wrong one."""
    magic, _, _, _, ncmds = struct.unpack_from("<IiiII", image)
    if magic != MH_MAGIC_64:
        raise ValueError("not a 64-bit Mach-O image")
    offset = 32
    signature = None
    for _ in range(ncmds):
        command, size = struct.unpack_from("<II", image, offset)
        if command == LC_CODE_SIGNATURE:
            signature = struct.unpack_from("<II", image, offset + 8)
        offset += size
    if signature is None:
        raise ValueError("no LC_CODE_SIGNATURE load command")
    start, _ = signature
    blob_magic, _, count = struct.unpack_from(">III", image, start)
    if blob_magic != CSMAGIC_EMBEDDED_SIGNATURE:
        raise ValueError("the signature is no embedded signature blob")
    for index in range(count):
        _, blob_offset = struct.unpack_from(">II", image, start + 12 + 8 * index)
        directory = start + blob_offset
        if struct.unpack_from(">I", image, directory)[0] != CSMAGIC_CODEDIRECTORY:
            continue
        (_, _, _, flags, hash_offset, _, _, code_slots, code_limit, hash_size, hash_type, _,
         page_shift) = struct.unpack_from(">IIIIIIIIIBBBB", image, directory)
        if hash_type != CS_HASHTYPE_SHA256:
            raise ValueError(f"hash type {hash_type}, not SHA-256")
        if code_limit != start:
            raise ValueError(f"the signature covers {code_limit} bytes, the code ends at {start}")
        page = 1 << page_shift
        if code_slots != (code_limit + page - 1) // page:
            raise ValueError(f"{code_slots} page hashes for {code_limit} bytes")
        for slot in range(code_slots):
            listed = image[directory + hash_offset + slot * hash_size:][:hash_size]
            actual = hashlib.sha256(image[slot * page:min((slot + 1) * page, code_limit)]).digest()[:hash_size]
            if listed != actual:
                raise ValueError(f"page {slot} does not match its hash")
        kind = "ad-hoc" if flags & CS_ADHOC else "signed"
        return f"{kind} signature, {code_slots} pages of {page} bytes, every hash matches"
    raise ValueError("no code directory in the signature")


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as file:
        data = file.read()
    wanted = sys.argv[2:]
    found = dict(slices(data))
    failed = False
    for arch in wanted or list(found):
        if arch not in found:
            print(f"FAIL: {sys.argv[1]} has no {arch} slice", file=sys.stderr)
            failed = True
            continue
        try:
            print(f"{arch}: {check_slice(found[arch])}")
        except (ValueError, struct.error) as error:
            print(f"FAIL: {sys.argv[1]} ({arch}): {error}", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
