#!/usr/bin/env python3
"""SGP4 against python3-sgp4 where the model is ill-conditioned: 200 generated deep-space sets
per regime (i 179.9-180 deg; e 0.97-0.99; a benign one), 50 moments over +-3 days, the largest
difference of the positions, and how far python3-sgp4 itself moves when the inclination changes by
one part in 1e15.  PYTHONPATH=build/python python3 python/tools/sgp4_conditioning.py"""
import numpy as np, satastro as sa
from sgp4.api import Satrec, WGS72
L=np.longdouble
def sets(inc, ecc, n_revday, k):
    out=[]
    rng=np.random.default_rng(k)
    for j in range(200):
        i=inc(rng); e=ecc(rng); n=n_revday(rng)
        out.append((i,e,n,rng.uniform(0,360),rng.uniform(0,360),rng.uniform(0,360)))
    return out
def compare(s, minutes):
    i,e,n,node,argp,ma=s
    t=sa.TwoLineElements(); t.satellite_number=1; t.epoch_year=2024; t.epoch_day=61.25
    t.bstar=2e-5; t.inclination_deg=i; t.node_deg=node; t.eccentricity=e; t.arg_perigee_deg=argp; t.mean_anomaly_deg=ma; t.mean_motion=n
    l1,l2=t.lines()
    o=sa.Sgp4(sa.parse_tle(l1+"\n"+l2+"\n")[0])
    sat=Satrec.twoline2rv(l1,l2,WGS72)
    epoch=sat.jdsatepoch-2433281.5+sat.jdsatepochF
    e=sat.ecco; i=np.degrees(sat.inclo); argp=np.degrees(sat.argpo); ma=np.degrees(sat.mo); node=np.degrees(sat.nodeo); n=sat.no_kozai*1440/(2*np.pi)
    r,v,err=o.propagate_minutes(np.array(minutes,dtype=L))
    worst=0; sens=0
    for k,m in enumerate(minutes):
        ee,rr,vv=sat.sgp4_tsince(m)
        if ee or err[k]: continue
        worst=max(worst,float(np.abs(r[k].astype(float)-rr).max()))
    # python-sgp4's own sensitivity: inclination changed by 1e-15 relative
    sat2=Satrec(); sat2.sgp4init(WGS72,'i',1,epoch,sat.bstar,0,0,e,np.radians(argp),np.radians(i)*(1+1e-15),np.radians(ma),n*2*np.pi/1440,np.radians(node))
    for m in minutes:
        a=sat.sgp4_tsince(m); b=sat2.sgp4_tsince(m)
        if a[0] or b[0]: continue
        sens=max(sens,float(np.abs(np.array(a[1])-b[1]).max()))
    return worst,sens
mins=list(np.linspace(-4320,4320,50))
for name,inc,ecc,n in [("deep space, i 179.9-180", lambda r:r.uniform(179.9,180), lambda r:r.uniform(0,0.1), lambda r:r.uniform(0.9,2)),
                       ("deep space, e 0.97-0.99", lambda r:r.uniform(0,180), lambda r:r.uniform(0.97,0.99), lambda r:r.uniform(0.3,2)),
                       ("deep space, i 10-170, e < 0.7", lambda r:r.uniform(10,170), lambda r:r.uniform(0,0.7), lambda r:r.uniform(0.9,6))]:
    res=[compare(s,mins) for s in sets(inc,ecc,n,1)]
    w=[a for a,b in res]; se=[b for a,b in res]
    print(f"{name}: 200 sets x 50 moments over +-3 d: library vs python-sgp4 worst {max(w):.3g} km, p95 {np.percentile(w,95):.3g} km; python-sgp4 moved by i*(1+1e-15): worst {max(se):.3g} km")
