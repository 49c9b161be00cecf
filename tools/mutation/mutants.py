"""Single-token mutants of the rule code: every number +1 and -1, every binary operator swapped.

Comments, string and character literals and preprocessor lines are left alone. Binary operators
are told from template brackets, pointers and unary signs by the spaces clang-format puts around
them, so nearly every mutant compiles.
"""
import re
from dataclasses import dataclass

SWAPS = {
    "<": ["<=", ">"], "<=": ["<", ">="], ">": [">=", "<"], ">=": [">", "<="],
    "==": ["!="], "!=": ["=="], "+": ["-"], "-": ["+"], "*": ["/"], "/": ["*"],
    "&&": ["||"], "||": ["&&"],
}

TOKEN = re.compile(
    r"(?P<comment>//[^\n]*|/\*.*?\*/)"
    r"|(?P<string>R\"(?P<delim>[^(]*)\(.*?\)(?P=delim)\"|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*')"
    r"|(?P<preprocessor>^[ \t]*#[^\n]*)"
    r"|(?P<ident>[A-Za-z_]\w*)"
    r"|(?P<number>0[xX][0-9a-fA-F]+|\d+\.\d*|\.\d+|\d+)(?P<suffix>[uUlLfF]*)"
    r"|(?P<op><<=|>>=|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||[-+*/%&|^]=|::|[<>+\-*/])",
    re.S | re.M)


@dataclass
class Mutant:
    path: str
    start: int
    end: int
    replacement: str
    line: int
    original: str

    def describe(self):
        return f"{self.path}:{self.line}: {self.original} -> {self.replacement}"


def shifted(number, delta):
    if number.lower().startswith("0x"):
        value = int(number, 16) + delta
        return None if value < 0 else "0x%X" % value
    if "." in number:
        value = float(number) + delta
        return None if value < 0 else repr(value)
    value = int(number) + delta
    return None if value < 0 else str(value)


def mutants_of(path, text):
    found = []
    for m in TOKEN.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        if m.group("number") is not None:
            for delta in (+1, -1):
                new = shifted(m.group("number"), delta)
                if new is not None:
                    found.append(Mutant(path, m.start("number"), m.end("number"), new, line,
                                        m.group("number")))
        elif m.group("op") in SWAPS:
            before = text[m.start() - 1] if m.start() > 0 else ""
            after = text[m.end()] if m.end() < len(text) else ""
            if before in " \t" and after in " \n":
                for new in SWAPS[m.group("op")]:
                    found.append(Mutant(path, m.start(), m.end(), new, line, m.group("op")))
    return found
