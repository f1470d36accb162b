"""Least-squares fits of coordinate transformations, computed independently
of the library with numpy, for its property tests.

Each input line is one case: a kind, the number of points n, then the n
source points and the n target points, each point as three numbers
(x y z; z is 0 for the plane kinds). Kinds:
  sim3  the space similarity (scale, rotation, shift) in closed form by the
        singular value decomposition of the cross-covariance (Umeyama);
  sim2  the plane similarity X = a x + b y + c, Y = -b x + a y + d by linear
        least squares;
  aff2  the plane affine transformation by linear least squares.
Each output line holds the source points transformed by the fit, x y z per
point, with 17 significant digits.
"""
import sys

import numpy as np


def sim3(src, dst):
    mu_s, mu_d = src.mean(axis=0), dst.mean(axis=0)
    a, b = src - mu_s, dst - mu_d
    cov = b.T @ a / len(src)
    u, d, vt = np.linalg.svd(cov)
    s = np.eye(3)
    if np.linalg.det(u) * np.linalg.det(vt) < 0:
        s[2, 2] = -1.0
    rot = u @ s @ vt
    scale = np.trace(np.diag(d) @ s) / (a * a).sum(axis=1).mean()
    shift = mu_d - scale * rot @ mu_s
    return (scale * (rot @ src.T)).T + shift


def sim2(src, dst):
    n = len(src)
    design = np.zeros((2 * n, 4))
    design[0::2] = np.column_stack([src[:, 0], src[:, 1], np.ones(n), np.zeros(n)])
    design[1::2] = np.column_stack([src[:, 1], -src[:, 0], np.zeros(n), np.ones(n)])
    obs = dst[:, :2].reshape(-1)
    p = np.linalg.lstsq(design, obs, rcond=None)[0]
    out = (design @ p).reshape(n, 2)
    return np.column_stack([out, np.zeros(n)])


def aff2(src, dst):
    n = len(src)
    design = np.column_stack([src[:, 0], src[:, 1], np.ones(n)])
    px = np.linalg.lstsq(design, dst[:, 0], rcond=None)[0]
    py = np.linalg.lstsq(design, dst[:, 1], rcond=None)[0]
    return np.column_stack([design @ px, design @ py, np.zeros(n)])


FITS = {"sim3": sim3, "sim2": sim2, "aff2": aff2}

for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    kind, n = words[0], int(words[1])
    values = np.array([float(w) for w in words[2:]]).reshape(2 * n, 3)
    fitted = FITS[kind](values[:n], values[n:])
    print(" ".join(repr(float(v)) for v in fitted.reshape(-1)))
