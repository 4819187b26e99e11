#!/bin/bash
# Runs the cost benchmarks of a Release build and prints each figure as a ratio against its
# floor measured in the same run (see the benchmarks' own comments for the floors).
#   bench/figures.sh <build dir>   (e.g. build/rel)
set -euo pipefail
BUILD=${1:?build directory}
OUT=$(mktemp -d)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$OUT}
chmod 700 "$XDG_RUNTIME_DIR"
# The results go to files of their own: a pass prints its summary lines on the console.
"$BUILD/bench/store/sqlite_store_bench" --benchmark_out="$OUT/store.json" --benchmark_out_format=json >/dev/null
CORVANE_BENCH_ARTICLES=10000 "$BUILD/bench/sync/article_pass_bench" --benchmark_out="$OUT/pass10k.json" --benchmark_out_format=json >/dev/null
CORVANE_BENCH_ARTICLES=100000 "$BUILD/bench/sync/article_pass_bench" --benchmark_out="$OUT/pass100k.json" --benchmark_out_format=json >/dev/null
"$BUILD/bench/sales/sales_pass_bench" --benchmark_out="$OUT/sales.json" --benchmark_out_format=json >/dev/null
CORVANE_BENCH_ARTICLES=10000 "$BUILD/bench/state/export_bench" --benchmark_out="$OUT/export10k.json" --benchmark_out_format=json >/dev/null
CORVANE_BENCH_ARTICLES=100000 "$BUILD/bench/state/export_bench" --benchmark_out="$OUT/export100k.json" --benchmark_out_format=json >/dev/null
# The Firebird catalogue upsert needs the test server (scripts/firebird-test-server.sh start).
if [[ -n ${CORVANE_FB_HOST:-} ]]; then
  "$BUILD/bench/firebird/firebird_store_bench" --benchmark_filter=Catalogue --benchmark_out="$OUT/firebird.json" --benchmark_out_format=json >/dev/null
fi
python3 - "$OUT" <<'PY'
import json, sys, os
d = sys.argv[1]
def runs(name):
    return json.load(open(os.path.join(d, name)))["benchmarks"]
store = runs("store.json")
def find(rs, part):
    return next(r for r in rs if part in r["name"])
print("SQLite upsert against plain inserts: new %.2f, known %.2f" % (
    find(store, "known:0")["share_of_floor"], find(store, "known:1")["share_of_floor"]))
pages = [find(store, "page:%d/" % p) for p in (1, 1000, 2000)]
print("difference page 1 / 1,000 / 2,000: %s ms (page 2,000 = %.2fx page 1)" % (
    " / ".join("%.2f" % r["real_time"] for r in pages), pages[2]["vs_page_1"]))
p10, p100 = runs("pass10k.json")[0], runs("pass100k.json")[0]
print("requests per unchanged article: %.2f" % p100["requests_per_article"])
print("own processor time per article against the HTTP floor: %.2fx (100,000), %.2fx (10,000)" % (
    p100["own_cpu_vs_http_floor"], p10["own_cpu_vs_http_floor"]))
print("own processor time per article: %.3f ms (100,000), of it user mode %.3f ms; floor %.3f ms, of it user mode %.3f ms" % (
    p100["own_cpu_ms_per_article"], p100["own_user_ms_per_article"], p100["http_floor_ms_per_article"],
    p100["http_floor_user_ms_per_article"]))
print("peak memory of an article pass, 100,000 against 10,000: %.2fx (%.0f / %.0f MB)" % (
    p100["peak_rss_mb"] / p10["peak_rss_mb"], p100["peak_rss_mb"], p10["peak_rss_mb"]))
s = runs("sales.json")[0]
print("own processor time per order against the HTTP floor: %.2fx (%.2f ms against %.2f ms; main thread %.2f ms, store thread %.2f ms)" % (
    s["own_cpu_vs_http_floor"], s["own_ms_per_order"], s["http_floor_ms_per_order"],
    s["main_thread_ms_per_order"], s["store_thread_ms_per_order"]))
print("own processor time per order in user mode: %.2f ms against the floor's %.2f ms" % (
    s["own_user_ms_per_order"], s["http_floor_user_ms_per_order"]))
e10, e100 = runs("export10k.json"), runs("export100k.json")
print("spreadsheet export, own processor time per article: %.3f ms (100,000), %.3f ms (10,000)" % (
    find(e100, "ExportJob")["own_cpu_ms_per_article"], find(e10, "ExportJob")["own_cpu_ms_per_article"]))
print("spreadsheet export, peak memory 100,000 / 10,000: %.0f / %.0f MB; workbook step's own growth %.1f / %.1f MB" % (
    find(e100, "ExportJob")["peak_rss_mb"], find(e10, "ExportJob")["peak_rss_mb"],
    find(e100, "ExportWorkbook")["write_peak_growth_mb"], find(e10, "ExportWorkbook")["write_peak_growth_mb"]))
if os.path.exists(os.path.join(d, "firebird.json")):
    fb = runs("firebird.json")
    # Real time in seconds for 10,000 articles, each with one stock and one price row.
    print("Firebird catalogue upsert per article: new %.2f ms, known %.2f ms" % (
        find(fb, "CatalogueInsert")["real_time"] / 10.0, find(fb, "CatalogueUpdate")["real_time"] / 10.0))
else:
    print("Firebird catalogue upsert: not measured (no CORVANE_FB_HOST)")
PY
