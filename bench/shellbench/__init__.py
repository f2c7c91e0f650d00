"""The parts of bench/shell_bench.py, one role each: what the benchmark
builds and packs (build), how it runs and records the program (runner),
the step groups (startup, messages, transfers, cache, frames), the stripped
sizes (sizes), the machine (machine) and the printed table (report)."""
