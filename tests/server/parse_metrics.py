#!/usr/bin/python3
"""Reads /metrics' text on standard input with the Prometheus client library's own parser and
prints each sample as `NAME{LABEL="VALUE",...} VALUE`, labels sorted, one a line, so a test
checks what a scraper reads. Exit status 77 when the library is missing, 1 when the text does
not parse."""
import sys

try:
    from prometheus_client.parser import text_string_to_metric_families
except ImportError:
    sys.exit(77)

try:
    for family in text_string_to_metric_families(sys.stdin.read()):
        if not family.documentation:
            raise ValueError(f"{family.name} has no HELP")
        for sample in family.samples:
            labels = ",".join(f'{k}="{v}"' for k, v in sorted(sample.labels.items()))
            print(f"{family.type} {sample.name}{{{labels}}} {sample.value:g}")
except ValueError as error:
    print(error, file=sys.stderr)
    sys.exit(1)
