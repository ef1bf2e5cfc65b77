#!/usr/bin/env python3
"""Synthesises data/catchments.csv, the attributes of the sample catchments.

Run once by hand (python3 data/synth/catchments.py > data/catchments.csv); the
CSV is the source the build reads. Fixed seed: the output never changes.
AREA_KM2 and Q_LPS_KM2 are not here: the data tool computes them from the
polygons it builds.
"""
import random

rng = random.Random(20240917)
COLS, ROWS = 6, 5
TERTIARY = ["Y11", "Y12", "Y21", "Y22", "Y23"]
# S-pan evaporation, share of the annual total per month, January first
# (summer-rainfall plateau, southern hemisphere).
PAN_SHARE = [0.118, 0.097, 0.089, 0.066, 0.055, 0.044,
             0.050, 0.067, 0.086, 0.106, 0.109, 0.113]


def n(sd):
    return rng.gauss(0.0, sd)


fields = ["NAME", "ZONE", "COL", "ROW", "LEVEL_MBGL", "DSL_M", "S_YIELD",
          "Q_LPS", "USE_LPS", "RE_DEF_PER", "RE_GRA_PER", "RE_LIM_MM",
          "MAP_MM", "MAR_MM", "MAE_MM", "BF_DEFAULT", "BF_HUGHES",
          "BF_PITMAN", "BF_SCHULTZ", "BF_VTONDER", "NOFLOW_PER", "ET_EXT_M",
          "ET_RIP_PER"] + ["ET_%s_MM" % m for m in
                           ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL",
                            "AUG", "SEP", "OCT", "NOV", "DEC"]] + [
          "RD_POP", "RD_BHN_LPD", "RD_DEP_PER"]
print(",".join(fields))
for r in range(ROWS):
    for c in range(COLS):
        e, s = c / (COLS - 1), r / (ROWS - 1)        # east, south fractions
        area = 0.25 * 0.20 * 111.32 * 110.9 * 0.875  # rough km2 of one cell
        name = TERTIARY[r] + "ABCDEF"[c]
        zone = ("Y1" if r < 2 else "Y2") + ("A" if c < 3 else "B")
        map_mm = 470 + 270 * e + 40 * s + n(18)
        mae = 1960 - 260 * e - 60 * s + n(30)
        ratio = 0.02 + 0.10 * max(0.0, (map_mm - 440) / 400) ** 1.5
        mar = map_mm * ratio
        re_def = 2.2 + 4.0 * e + 0.8 * s + n(0.35)
        re_gra = re_def * (1 + n(0.12))
        re_lim = 34 - 14 * e + n(2)
        level = 24 - 12 * e + 4 * s + n(3)
        dsl = 10 + 8 * (1 - e) + n(1.5)
        sy = max(0.001, 0.004 + 0.004 * s + n(0.0008))
        recharge_lps = re_def / 100 * map_mm / 1000 * area * 1e6 * 1000 / 31.536e6
        q_lps = recharge_lps * (0.35 + 0.1 * rng.random())
        use = q_lps * (0.10 + 0.35 * rng.random())
        mar_mcm = mar * area / 1000
        bf = mar_mcm * (0.14 + 0.10 * e + n(0.015))
        noflow = max(0.0, 38 - 32 * e + n(3))
        et_ext = 4 + 4 * e + n(0.5)
        et_rip = 1.5 + 2.5 * e + n(0.3)
        pop = int(round(rng.uniform(2500, 18000) * (1.6 if r == 1 and c == 2 else 1), -1))
        dep = 35 + 45 * (1 - e) + n(6)
        row = [name, zone, c, r, "%.1f" % level, "%.1f" % dsl, "%.4f" % sy,
               "%.1f" % q_lps, "%.1f" % use, "%.2f" % re_def,
               "%.2f" % re_gra, "%.1f" % re_lim, "%.0f" % map_mm,
               "%.1f" % mar, "%.0f" % mae, "%.3f" % bf,
               "%.3f" % (bf * (1 + n(0.15))), "%.3f" % (bf * (1 + n(0.20))),
               "%.3f" % (bf * (0.8 + n(0.10))), "%.3f" % (bf * (1.15 + n(0.15))),
               "%.1f" % noflow, "%.1f" % et_ext, "%.1f" % et_rip]
        row += ["%.0f" % (mae * sh * (1 + n(0.02))) for sh in PAN_SHARE]
        row += [pop, 25, "%.0f" % min(100, max(5, dep))]
        print(",".join(str(v) for v in row))
