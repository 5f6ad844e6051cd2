#!/bin/sh
# Writes coastlines.txt, the coastlines of the ground-track plot: the crude
# shorelines of GSHHG (land areas of 5000 km^2 and more), dumped by GMT and
# rounded to 0.01 degree. Needs Debian's gmt and gmt-gshhg-low:
#   apt-get install gmt gmt-gshhg-low && sh make_coastlines.sh
set -eu
cd "$(dirname "$0")"
version=$(dpkg-query -W -f '${Version}' gmt-gshhg-low 2>/dev/null || echo unknown)
{
  echo "# Coastlines: GSHHG $version (Wessel and Smith; Debian package gmt-gshhg-low), crude resolution,"
  echo "# land areas of 5000 km^2 and more, dumped by 'gmt coast -Dc -A5000 -W -M' and rounded to 0.01 deg."
  echo "# GSHHG is licensed under the LGPL-3 or later. Lines: longitude latitude (deg); '>' starts a segment."
  gmt coast -R-180/180/-90/90 -Dc -A5000 -W -M | awk '/^>/ { print ">"; next } { printf "%.2f %.2f\n", $1, $2 }'
} > coastlines.txt
