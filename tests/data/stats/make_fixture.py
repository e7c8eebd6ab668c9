#!/usr/bin/env python3
"""Writes the statistics fixture (items.csv) and the figures expected of it (expected.txt).

The figures are worked out here, independently of the program, from the plain rules of the
statistics page: run this script again after changing the fixture and commit both files.
"""
import random

random.seed(22)
STATUSES = ["In collection", "On loan", "on loan to Ann", "Wanted", "Sold", "sold", "Missed", ""]
GENRES = ["Fiction", "History", "Science", "Art", "fiction", ""]  # Art and fiction are not in the list
GENRE_LIST = ["Science", "Fiction", "History", "Poetry"]
TAGS = ["red", "green", "blue"]
rows = []
for i in range(60):
    rows.append({
        "stat": random.choice(STATUSES),
        "quantity": random.randint(0, 4),
        "price": round(random.uniform(0, 80), 2),
        "value": round(random.uniform(0, 120), 2),
        "genre": random.choice(GENRES),
        "tags": sorted(random.sample(range(3), random.randint(0, 2))),
        "pages": random.randint(20, 900),
        "images": random.randint(0, 3),
        "seconds": random.randint(0, 5 * 3600),
    })

with open("items.csv", "w") as f:
    f.write("stat;quantity;price;value;genre;tags;pages;images;seconds\n")
    for r in rows:
        f.write(";".join([r["stat"], str(r["quantity"]), "%.2f" % r["price"], "%.2f" % r["value"],
                          r["genre"], ",".join(map(str, r["tags"])), str(r["pages"]),
                          str(r["images"]), str(r["seconds"])]) + "\n")


def figures(items):
    out = {}
    t = [0.0] * 8
    t[0] = len(items)
    for r in items:
        q = r["quantity"]
        s = r["stat"].lower()
        if s.startswith("on loan"):
            t[4] += 1
            t[2] += q
        elif s.startswith("wanted"):
            t[5] += 1
        elif s.startswith("sold") or s.startswith("missed"):
            pass
        else:
            t[3] += q
            t[2] += q
        t[6] += q * r["price"]
        t[7] += q * r["value"]
        t[1] += r["images"]
    for k in range(8):
        out["total%d" % k] = t[k]
    out["sum_pages_by_quantity"] = sum(r["pages"] * r["quantity"] for r in items)
    out["sum_pages"] = sum(r["pages"] for r in items)
    w = sum(r["quantity"] for r in items)
    out["avg_price_by_quantity"] = (sum(r["price"] * r["quantity"] for r in items) / w) if w else float("nan")
    out["formula_price_twice"] = sum(r["price"] * 2 for r in items)
    out["sum_seconds"] = sum(r["seconds"] for r in items)
    # Category: the list, plus item values not in it, sorted by character code, then Uncategorized.
    names = sorted(set(GENRE_LIST) | {r["genre"] for r in items if r["genre"]})
    cats = []
    for n in names + [""]:
        v = sum(1 for r in items if r["genre"] == n)
        if v > 0:
            cats.append(("Uncategorized" if n == "" else n, v))
    out["genre_counts"] = cats
    cats = []
    for n in names + [""]:
        v = sum(r["quantity"] for r in items if r["genre"] == n)
        if v > 0:
            cats.append(("Uncategorized" if n == "" else n, v))
    out["genre_by_quantity"] = cats
    cats = []
    for j, n in enumerate(TAGS):
        v = sum(1 for r in items if j in r["tags"])
        if v > 0:
            cats.append((n, v))
    v = sum(1 for r in items if not r["tags"])
    if v > 0:
        cats.append(("Uncategorized", v))
    out["tag_counts"] = cats
    return out


def write(f, prefix, figs):
    for key, v in figs.items():
        if isinstance(v, list):
            f.write("%s%s=%s\n" % (prefix, key, "|".join("%s:%d" % c for c in v)))
        else:
            f.write("%s%s=%.10g\n" % (prefix, key, v))


with open("expected.txt", "w") as f:
    write(f, "all.", figures(rows))
    subset = [0, 3, 7, 11, 19, 23, 42]
    f.write("subset=%s\n" % ",".join(map(str, subset)))
    write(f, "subset.", figures([rows[i] for i in subset]))
