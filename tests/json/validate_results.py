#!/usr/bin/env python3
"""Checks every result document in a folder against the result schema.

Arguments: the schema file, the folder. Fails when the folder holds no
document: the GUI tests that make them must have run."""
import json
import pathlib
import sys

import jsonschema


def main() -> int:
    schema = json.loads(pathlib.Path(sys.argv[1]).read_text(encoding="utf-8"))
    validator = jsonschema.Draft202012Validator(schema)
    documents = sorted(pathlib.Path(sys.argv[2]).glob("*.json"))
    if not documents:
        print(f"no result documents in {sys.argv[2]}")
        return 1
    faults = 0
    for path in documents:
        # Strict UTF-8: a name the program wrote wrongly must not pass as text.
        document = json.loads(path.read_bytes().decode("utf-8"))
        for error in validator.iter_errors(document):
            faults += 1
            print(f"{path.name}: {'/'.join(str(p) for p in error.absolute_path)}: {error.message}")
    print(f"{len(documents)} documents, {faults} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
