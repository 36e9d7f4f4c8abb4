#!/usr/bin/env python3
"""A source tree for the usage scan bench: 5,000 files in 8 languages in
nested folders, 1 in 20 reading a variable in its language's usual form, the
rest code that names environments without reading one (so that the anchors
the scan searches for occur, as they do in real code). Deterministic.
Usage: make_tree.py DIR"""
import os
import random
import sys

root = sys.argv[1]
rng = random.Random(31)

LANGS = {
    "js": ("// {w}\nfunction {f}(environment, {w}) {{\n  const envelope = {{ {w}: environment.{w} }};\n  return envelope;\n}}\n",
           "const {w} = process.env.{v} ?? 'x';\n"),
    "py": ("# {w}\ndef {f}(environment, {w}):\n    envelope = dict({w}=environment)\n    return envelope\n\n",
           "{w} = os.environ.get(\"{v}\", \"\")\n"),
    "go": ("// {w}\nfunc {f}(environment string, {w} int) string {{\n\tenvelope := environment\n\treturn envelope\n}}\n\n",
           "var {w} = os.Getenv(\"{v}\")\n"),
    "rb": ("# {w}\ndef {f}(environment, {w})\n  envelope = environment\n  envelope\nend\n\n",
           "{w} = ENV.fetch(\"{v}\")\n"),
    "php": ("<?php\n// {w}\nfunction {f}($environment, ${w}) {{\n    $envelope = $environment;\n    return $envelope;\n}}\n",
            "${w} = getenv('{v}');\n"),
    "java": ("// {w}\n  static String {f}(String environment, int {w}) {{\n    String envelope = environment;\n    return envelope;\n  }}\n",
             "  static String {w} = System.getenv(\"{v}\");\n"),
    "rs": ("// {w}\nfn {f}(environment: &str, {w}: u32) -> String {{\n    let envelope = environment.to_string();\n    envelope\n}}\n\n",
           "let {w} = std::env::var(\"{v}\").unwrap_or_default();\n"),
    "cs": ("// {w}\n  static string {f}(string environment, int {w}) {{\n    var envelope = environment;\n    return envelope;\n  }}\n",
           "  var {w} = Environment.GetEnvironmentVariable(\"{v}\");\n"),
}
WORDS = ["alpha", "beta", "gamma", "delta", "config_value", "user_name", "request", "handler", "cache_key", "envoy"]
VARS = ["DATABASE_URL", "API_KEY", "PORT", "REDIS_URL", "SECRET_KEY", "LOG_LEVEL", "SMTP_HOST", "FEATURE_FLAG"]

os.makedirs(root, exist_ok=True)
with open(os.path.join(root, ".env"), "w") as f:
    f.write("".join(f"{v}=x\n" for v in VARS))
with open(os.path.join(root, ".gitignore"), "w") as f:
    f.write("/coverage/\n*.generated.js\n!keep.generated.js\n")
exts = list(LANGS)
for i in range(5000):
    ext = exts[i % len(exts)]
    folder = os.path.join(root, f"pkg{i % 25}", f"mod{(i // 25) % 10}")
    os.makedirs(folder, exist_ok=True)
    body, read = LANGS[ext]
    parts = []
    for k in range(rng.randint(30, 60)):
        parts.append(body.format(w=rng.choice(WORDS) + str(k), f=f"fn{i}_{k}"))
    if i % 20 == 0:
        parts.insert(len(parts) // 2, read.format(w=f"value{i}", v=VARS[(i // 20) % len(VARS)]))
    with open(os.path.join(folder, f"file{i}.{ext}"), "w") as f:
        f.write("".join(parts))
