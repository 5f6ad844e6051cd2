"""Two-line element sets of the tests (checksums valid)."""

ISS = """ISS (ZARYA)
1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991
2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482
"""

# Vanguard 1: an epoch of the 2000s written as 00, a large eccentricity.
VANGUARD = """1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753
2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667
"""

# A low orbit with a nonzero second derivative and a blank designator.
LOW = """1 88888U          80275.98708465  .00073094  13844-3  66816-4 0    87
2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518  1058
"""

# A decaying orbit with a large first derivative.
DECAY = """0 COSMOS 2421 DEB
1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534
2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708
"""

ALL = {"iss": ISS, "vanguard": VANGUARD, "low": LOW, "decay": DECAY}
