#!/usr/bin/env python3
"""The same run-log files the benchmark program writes (thermoryx-bench-run-log-<hours>h.csv in the
temporary folder), read with Python's csv module and float(): a yardstick for BM_ReadRunLog and
BM_OpenRunLog, to be run right after them on the same machine."""
import csv
import os
import tempfile
import time

for hours in (24, 168):
    path = os.path.join(tempfile.gettempdir(), f"thermoryx-bench-run-log-{hours}h.csv")
    if not os.path.exists(path):
        print(f"{path}: missing (run thermoryx-bench --benchmark_filter=RunLog first)")
        continue
    size = os.path.getsize(path)
    start = time.perf_counter()
    with open(path, newline="", encoding="cp1251") as file:
        reader = csv.reader(file, delimiter=";")
        header = next(reader)
        rows = [[float(field.replace(",", ".")) for field in row[:-1]] for row in reader]
    seconds = time.perf_counter() - start
    print(f"csv module /{hours}: {seconds * 1000:.0f} ms, {size / seconds / 1e6:.1f} MB/s, {len(rows)} rows")
