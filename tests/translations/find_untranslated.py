#!/usr/bin/env python3
"""Lists the texts of the sources that a user would read untranslated: sentence-like string
literals that no tr() or QCoreApplication::translate() call (nor a QT_TRANSLATE_NOOP mark) holds.
lupdate sees only the texts inside those calls, so a plain literal that reaches a message box or a
row's reason would stay English in every language without this check.

A literal counts as a user's text when it holds two words or more, or is one capitalised word
ending as a sentence does ("Done."). What is not for reading (converter report lines the program
reads, file formats, messages to developers) is listed in not_user_texts.txt as
"FILE: TEXT", each with the reason in a comment above it.

Usage: find_untranslated.py SOURCE_DIR FOLDER...; prints one line per finding, exits 1 if any."""
import pathlib
import re
import sys

TOKEN = re.compile(
    r"""//[^\n]*|/\*.*?\*/|R"(?P<d>[^(\s]*)\(.*?\)(?P=d)"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'"""
    r"""|[A-Za-z_]\w*|[()]|\S""",
    re.S,
)
TRANSLATING = {"tr", "translate", "QT_TR_NOOP", "QT_TRANSLATE_NOOP", "QT_TRANSLATE_NOOP3", "QT_TR_N_NOOP"}
NOT_READ = {"static_assert", "qgetenv", "qputenv", "qEnvironmentVariable", "qEnvironmentVariableIsSet"}


def literal_runs(text):
    """Yields (offset, text, calls around it) for each run of adjacent string literals."""
    text = re.sub(r"(?<=[0-9A-Fa-f])'(?=[0-9A-Fa-f])", "_", text)  # digit separators
    calls, last_name, run = [], "", None
    for match in TOKEN.finditer(text):
        token = match.group(0)
        if token.startswith(("//", "/*")):
            continue
        if token.startswith(('"', 'R"')):
            value = token[token.index("(") + 1 : token.rindex(")")] if token.startswith('R"') else token[1:-1]
            if run:
                run[1] += value
            else:
                run = [match.start(), value, list(calls)]
            continue
        if run:
            yield run
            run = None
        if token == "(":
            calls.append(last_name)
            last_name = ""
        elif token == ")":
            if calls:
                calls.pop()
        elif re.match(r"[A-Za-z_]", token):
            last_name = token
        elif token != ":":
            last_name = ""
    if run:
        yield run


def is_user_text(value):
    words = re.findall(r"[A-Za-z]{2,}", value)
    if len(words) >= 2 and " " in value and re.search(r"[a-z]", value):
        return True
    return re.fullmatch(r"[A-Z][a-z]+[.!?]", value) is not None


def main():
    source_dir = pathlib.Path(sys.argv[1])
    allowed = set()
    for line in (pathlib.Path(__file__).parent / "not_user_texts.txt").read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            allowed.add(line)
    findings = []
    for folder in sys.argv[2:]:
        for path in sorted((source_dir / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = path.read_text(errors="replace")
            name = path.relative_to(source_dir).as_posix()
            for offset, value, calls in literal_runs(text):
                if TRANSLATING & set(calls) or NOT_READ & set(calls) or not is_user_text(value):
                    continue
                if f"{name}: {value}" in allowed:
                    continue
                line = text.count("\n", 0, offset) + 1
                findings.append(f"  {name}:{line}: \"{value}\"")
    if findings:
        print("These texts reach the user without a translation; put them in QCoreApplication::translate()")
        print("(or tr()), or, if no user reads them, list them in tests/translations/not_user_texts.txt:")
        print("\n".join(findings))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
