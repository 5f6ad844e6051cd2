/*
 * Propagates a satellite's mean elements to position and velocity with the SGP4 model, in Earth
 * radii and minutes inside, km and km/s at the output. INIT turns one element set into stored
 * coefficients; for periods of 225 minutes or more it also runs dscom and then dsinit, which reads
 * what dscom left in ds_. PROPAGATE is const and starts from the epoch on each call, so times may
 * be asked for in any order. It applies secular and drag terms, dspace and dpper for deep space,
 * Kepler's equation, then the short-period terms. INIT must come first, and a nonzero return
 * leaves the vectors NaN.
 */
#include <satastro/unsgp4.h>

#include <cmath>
#include <limits>

#include <satastro/unmathfn.h>

namespace satastro {

namespace {

constexpr long double TWOPI = PI22;
constexpr long double X2O3 = 2.0L / 3.0L;
constexpr long double NAN_L = std::numeric_limits<long double>::quiet_NaN();

// The Earth's rotation rate, rad/min, of the resonance terms.
constexpr long double RPTIM = 4.37526908801129966E-3L;

// The arctangent of y/x in (-pi, pi], the quadrant from the signs.
long double atan2(long double y, long double x) {
  // Tested first because each comparison below is false for NaN, which would then fall through to
  // the result 0.
  if (std::isnan(x) || std::isnan(y)) return NAN_L;
  if (x > 0.0L) return xm::atan(y / x);
  // The quotient alone loses the quadrant, so half a turn is added or taken off. For y = 1, x =
  // -1, atan gives -pi/4 and the result is 3pi/4. On the negative x axis y = 0 gives +pi.
  if (x < 0.0L) return y >= 0.0L ? xm::atan(y / x) + PI : xm::atan(y / x) - PI;
  if (y > 0.0L) return PI / 2.0L;
  if (y < 0.0L) return -PI / 2.0L;
  // Both arguments zero: the angle is undefined and 0 is returned.
  return 0.0L;
}

// x^(2/3) for x > 0.
long double pow23(long double x) { return xm::exp(xm::ln(x) * X2O3); }

// The remainder of x / 2pi with the sign of x.
long double mod2pi(long double x) { return std::fmod(x, TWOPI); }

// Greenwich mean sidereal time of a UT1 Julian date by the IAU 1982
// formula, rad in [0, 2pi).
long double gstime(long double jdut1) {
  // Julian centuries of 36525 days from J2000.0, Julian date 2451545.0.
  const long double tut1 = (jdut1 - 2451545.0L) / 36525.0L;
  // The product 876600 x 3600 is the seconds in a century (36525 x 24 hours), so that term adds
  // one whole turn per day; the other terms hold the drift against the solar day.
  long double temp = -6.2E-6L * tut1 * tut1 * tut1 + 0.093104L * tut1 * tut1 +
                     (876600.0L * 3600.0L + 8640184.812866L) * tut1 + 67310.54841L;  // s
  // 240 seconds of time make one degree, so 43200 s become 180 degrees, or pi. fmod keeps the sign
  // of its argument, hence the turn added below for dates that come out negative.
  temp = std::fmod(temp * (PI / 180.0L) / 240.0L, TWOPI);
  if (temp < 0.0L) temp += TWOPI;
  return temp;
}

// TVECT3 is indexed from 1 here, as in the rest of the code.
void set_nan(TVECT3& r, TVECT3& v) {
  for (int k = 1; k <= 3; ++k) r[k] = v[k] = NAN_L;
}

}  // namespace

// The sets differ in more than their values: WGS72OLD carries XKE as a literal, while the other
// two derive it from MU and RADIUS. XKE, J2, J3 and J4 belong together, so elements should be
// propagated with the set they were fitted with.
TSGP4CONST SGP4GRAVCONST(TSGP4GRAVITY G) {
  TSGP4CONST c;
  switch (G) {
    case TSGP4GRAVITY::WGS72OLD:
      c.MU = 398600.79964L;
      c.RADIUS = 6378.135L;
      c.XKE = 0.0743669161L;
      c.J2 = 0.001082616L;
      c.J3 = -0.00000253881L;
      c.J4 = -0.00000165597L;
      break;
    case TSGP4GRAVITY::WGS72:
      c.MU = 398600.8L;
      c.RADIUS = 6378.135L;
      // sqrt(RADIUS^3/MU) is a time in seconds, about 806.8 here; 60 over it gives XKE per minute,
      // about 0.07437, for lengths in Earth radii.
      c.XKE = 60.0L / xm::sqrt(c.RADIUS * c.RADIUS * c.RADIUS / c.MU);
      c.J2 = 0.001082616L;
      c.J3 = -0.00000253881L;
      c.J4 = -0.00000165597L;
      break;
    case TSGP4GRAVITY::WGS84:
      c.MU = 398600.5L;
      c.RADIUS = 6378.137L;
      c.XKE = 60.0L / xm::sqrt(c.RADIUS * c.RADIUS * c.RADIUS / c.MU);
      c.J2 = 0.00108262998905L;
      c.J3 = -0.00000253215306L;
      c.J4 = -0.00000161098761L;
      break;
  }
  // The time unit in minutes, about 13.45 for XKE = 0.07437.
  c.TUMIN = 1.0L / c.XKE;
  c.J3OJ2 = c.J3 / c.J2;
  return c;
}

// The mean elements of one evaluation.
struct TSGP4::Mean {
  // Working values local to one call: PROPAGATE fills them, dspace updates them in place, and
  // nothing is written back to the object, so a call leaves no trace for the next.
  long double em, argpm, inclm, mm, nm, nodem;
};

// Computes everything that does not depend on time. The order matters: mean motion and sidereal
// time first, then the drag and secular rates, then the deep-space set that reads them, and last a
// trial evaluation at the epoch whose code is returned.
int TSGP4::INIT(const TSGP4ELEMENTS& E, TSGP4GRAVITY G, char MODE) {
  *this = TSGP4();
  // The object has just been reset, so coefficients and flags that this set does not reach cannot
  // carry over from an earlier INIT.
  e_ = E;
  c_ = SGP4GRAVCONST(G);
  // Any letter other than 'a' is taken as 'i'. The mode picks the sidereal time formula below and
  // the wrapping of the node in dpper.
  mode_ = MODE == 'a' ? 'a' : 'i';
  // Set before the work is done because the evaluation at the end of INIT tests it and would
  // otherwise return 2.
  ready_ = true;

  // The drag parameter s, 78 km of height expressed as a distance from the Earth's centre in Earth
  // radii: about 1.01223.
  const long double ss = 78.0L / c_.RADIUS + 1.0L;
  // The companion (120 - s) length, 42 km in Earth radii; its fourth power scales the drag
  // coefficients.
  const long double qzms2ttemp = (120.0L - 78.0L) / c_.RADIUS;
  const long double qzms2t = qzms2ttemp * qzms2ttemp * qzms2ttemp * qzms2ttemp;
  const long double temp4 = 1.5E-12L;

  // Brouwer's mean motion from Kozai's, and the quantities of the epoch.
  const long double ecco = E.ECCO;
  const long double eccsq = ecco * ecco;
  const long double omeosq = 1.0L - eccsq;
  const long double rteosq = xm::sqrt(omeosq);
  long double sinio, cosio;
  xm::sincos(E.INCLO, sinio, cosio);
  sinio_ = sinio;
  cosio_ = cosio;
  const long double cosio2 = cosio * cosio;

  // Kepler's third law in these units, a = (XKE/n)^(2/3) Earth radii with n in rad/min. pow23
  // takes a logarithm, so NO has to be positive; a NO that is not makes the final PROPAGATE return
  // 2.
  const long double ak = pow23(c_.XKE / E.NO);
  const long double d1 = 0.75L * c_.J2 * (3.0L * cosio2 - 1.0L) / (rteosq * omeosq);
  long double del = d1 / (ak * ak);
  const long double adel = ak * (1.0L - del * del - del * (1.0L / 3.0L + 134.0L * del * del / 81.0L));
  // The J2 correction is evaluated again with the improved axis adel before it is applied to the
  // mean motion.
  del = d1 / (adel * adel);
  no_unkozai_ = E.NO / (1.0L + del);

  ao_ = pow23(c_.XKE / no_unkozai_);
  const long double po = ao_ * omeosq;
  const long double con42 = 1.0L - 5.0L * cosio2;
  // Equals 3 cos^2 i - 1, since -(1 - 5c^2) - 2c^2 = 3c^2 - 1; PROPAGATE computes it in that form
  // for deep space.
  con41_ = -con42 - cosio2 - cosio2;
  const long double posq = po * po;
  // The perigee distance from the Earth's centre in Earth radii, not a height.
  const long double rp = ao_ * (1.0L - ecco);

  if (mode_ == 'a') {
    // The sidereal time of the epoch by the historical formula, from the
    // days since 1970 January 0.
    const long double ts70 = E.EPOCH - 7305.0L;
    // The small addition keeps an epoch that rounding left just under a whole day from dropping to
    // the day before: 99.999999999 floors to 100, and tfrac becomes a tiny negative number.
    const long double ids70 = std::floor(ts70 + 1.0E-8L);
    const long double tfrac = ts70 - ids70;
    const long double c1 = 1.72027916940703639E-2L;
    const long double thgr70 = 1.7321343856509374L;
    const long double fk5r = 5.07551419432269442E-15L;
    // Whole days need just the excess c1, because their full turns vanish modulo 2pi; the fraction
    // of a day needs the full turn as well.
    const long double c1p2p = c1 + TWOPI;
    gsto_ = std::fmod(thgr70 + c1 * ids70 + c1p2p * tfrac + ts70 * ts70 * fk5r, TWOPI);
    if (gsto_ < 0.0L) gsto_ += TWOPI;
  } else {
    // EPOCH counts days from Julian date 2433281.5, so the sum is the Julian date that gstime
    // expects.
    gsto_ = gstime(E.EPOCH + 2433281.5L);
  }

  if (omeosq >= 0.0L || no_unkozai_ >= 0.0L) {
    // A perigee below 220 km selects the shorter drag model: PROPAGATE then leaves out the terms
    // with d2_ to d4_, t3cof_ to t5cof_, omgcof_, xmcof_ and cc5_.
    isimp_ = rp < 220.0L / c_.RADIUS + 1.0L ? 1 : 0;
    long double sfour = ss;
    long double qzms24 = qzms2t;
    const long double perige = (rp - 1.0L) * c_.RADIUS;
    // For perigees below 156 km, s and qoms2t are altered.
    if (perige < 156.0L) {
      // Heights in km at this point. The changes join up at both ends: a perigee of 156 km gives s
      // = 78, one of 98 km gives 20, and one of 130 km gives s = 52 with 120 - s = 68.
      sfour = perige - 78.0L;
      if (perige < 98.0L) sfour = 20.0L;
      const long double q = (120.0L - sfour) / c_.RADIUS;
      qzms24 = q * q * q * q;
      // Back to a distance from the centre in Earth radii, the unit of ss. This must follow the
      // use of sfour in km just above.
      sfour = sfour / c_.RADIUS + 1.0L;
    }
    const long double pinvsq = 1.0L / posq;
    const long double tsi = 1.0L / (ao_ - sfour);
    eta_ = ao_ * ecco * tsi;
    const long double etasq = eta_ * eta_;
    const long double eeta = ecco * eta_;
    // The absolute value keeps the square root in coef1 real when eta exceeds 1.
    const long double psisq = std::fabs(1.0L - etasq);
    const long double coef = qzms24 * tsi * tsi * tsi * tsi;
    // Divides by psisq to the power 3.5, written as three factors and a square root.
    const long double coef1 = coef / (psisq * psisq * psisq * xm::sqrt(psisq));
    const long double cc2 =
        coef1 * no_unkozai_ *
        (ao_ * (1.0L + 1.5L * etasq + eeta * (4.0L + etasq)) +
         0.375L * c_.J2 * tsi / psisq * con41_ * (8.0L + 3.0L * etasq * (8.0L + etasq)));
    // BSTAR enters cc1_ here, and through it t2cof_, nodecf_ and the higher terms. cc4_ and cc5_
    // are stored without it and multiplied in PROPAGATE, so with BSTAR = 0 the drag contributions
    // vanish.
    cc1_ = E.BSTAR * cc2;
    long double cc3 = 0.0L;
    // Nearly circular orbits skip this term because it divides by the eccentricity; cc3, and with
    // it omgcof_, stays 0.
    if (ecco > 1.0E-4L) cc3 = -2.0L * coef * tsi * c_.J3OJ2 * no_unkozai_ * sinio / ecco;
    x1mth2_ = 1.0L - cosio2;
    cc4_ = 2.0L * no_unkozai_ * coef1 * ao_ * omeosq *
           (eta_ * (2.0L + 0.5L * etasq) + ecco * (0.5L + 2.0L * etasq) -
            c_.J2 * tsi / (ao_ * psisq) *
                (-3.0L * con41_ * (1.0L - 2.0L * eeta + etasq * (1.5L - 0.5L * eeta)) +
                 0.75L * x1mth2_ * (2.0L * etasq - eeta * (1.0L + etasq)) * xm::cos(2.0L * E.ARGPO)));
    cc5_ = 2.0L * coef1 * ao_ * omeosq * (1.0L + 2.75L * (etasq + eeta) + eeta * etasq);
    const long double cosio4 = cosio2 * cosio2;
    // temp1 carries the first-order J2 effect, temp2 the second-order one and temp3 that of J4.
    // The three secular rates below are built from them, in rad/min.
    const long double temp1 = 1.5L * c_.J2 * pinvsq * no_unkozai_;
    const long double temp2 = 0.5L * temp1 * c_.J2 * pinvsq;
    const long double temp3 = -0.46875L * c_.J4 * pinvsq * pinvsq * no_unkozai_;
    // Includes the mean motion itself, which is why dsinit subtracts no_unkozai_ again when it
    // forms xfact_.
    mdot_ = no_unkozai_ + 0.5L * temp1 * rteosq * con41_ +
            0.0625L * temp2 * rteosq * (13.0L - 78.0L * cosio2 + 137.0L * cosio4);
    argpdot_ = -0.5L * temp1 * con42 + 0.0625L * temp2 * (7.0L - 114.0L * cosio2 + 395.0L * cosio4) +
               temp3 * (3.0L - 36.0L * cosio2 + 49.0L * cosio4);
    const long double xhdot1 = -temp1 * cosio;
    nodedot_ = xhdot1 + (0.5L * temp2 * (4.0L - 19.0L * cosio2) + 2.0L * temp3 * (3.0L - 7.0L * cosio2)) * cosio;
    const long double xpidot = argpdot_ + nodedot_;
    omgcof_ = E.BSTAR * cc3 * xm::cos(E.ARGPO);
    xmcof_ = 0.0L;
    // Guarded like cc3: eeta is ecco times eta_, itself proportional to ecco, so it goes to zero
    // with the square of the eccentricity.
    if (ecco > 1.0E-4L) xmcof_ = -X2O3 * coef * E.BSTAR / eeta;
    nodecf_ = 3.5L * omeosq * xhdot1 * cc1_;
    t2cof_ = 1.5L * cc1_;
    // The divisor of xlcof is kept from zero at an inclination of 180 deg.
    if (std::fabs(cosio + 1.0L) > 1.5E-12L)
      xlcof_ = -0.25L * c_.J3OJ2 * sinio * (3.0L + 5.0L * cosio) / (1.0L + cosio);
    else
      xlcof_ = -0.25L * c_.J3OJ2 * sinio * (3.0L + 5.0L * cosio) / temp4;
    aycof_ = -0.5L * c_.J3OJ2 * sinio;
    const long double delmotemp = 1.0L + eta_ * xm::cos(E.MO);
    // The epoch value of (1 + eta cos M)^3. PROPAGATE subtracts it, so that this drag term is zero
    // at the epoch; sinmao_ serves the same end for sin M.
    delmo_ = delmotemp * delmotemp * delmotemp;
    sinmao_ = xm::sin(E.MO);
    x7thm1_ = 7.0L * cosio2 - 1.0L;

    // Deep space: a period of 225 minutes or more.
    if (TWOPI / no_unkozai_ >= 225.0L) {
      method_ = 'd';
      // Deep-space sets use the shorter drag model whatever their perigee, so the block of higher
      // terms below is skipped for them.
      isimp_ = 1;
      // Must run before dsinit, which reads ds_. It also sets the periodic coefficients and phases
      // that dpper uses.
      dscom(0.0L);
      long double sinim, cosim;
      xm::sincos(E.INCLO, sinim, cosim);
      dsinit(cosim, sinim, eccsq, xpidot);
    }

    // The higher drag terms of a near-Earth orbit of perigee above 220 km.
    if (isimp_ != 1) {
      // Coefficients of the higher powers of time: d2_ to d4_ act on the semi-major axis, t3cof_
      // to t5cof_ on the mean longitude. Each builds on the ones before it, so the order is fixed.
      const long double cc1sq = cc1_ * cc1_;
      d2_ = 4.0L * ao_ * tsi * cc1sq;
      const long double temp = d2_ * tsi * cc1_ / 3.0L;
      d3_ = (17.0L * ao_ + sfour) * temp;
      d4_ = 0.5L * temp * ao_ * tsi * (221.0L * ao_ + 31.0L * sfour) * cc1_;
      t3cof_ = d2_ + 2.0L * cc1sq;
      t4cof_ = 0.25L * (3.0L * d3_ + cc1_ * (12.0L * d2_ + 10.0L * cc1sq));
      t5cof_ = 0.2L * (3.0L * d4_ + 12.0L * cc1_ * d3_ + 6.0L * d2_ * d2_ + 15.0L * cc1sq * (2.0L * d2_ + cc1sq));
    }
  }

  TVECT3 r, v;
  // The vectors are discarded; the call checks that the set can be evaluated at its epoch, and its
  // code is kept and returned.
  epoch_error_ = PROPAGATE(0.0L, r, v);
  return epoch_error_;
}

// The lunar and solar coefficients of a deep-space set at TC minutes from
// its epoch (called with TC = 0).
void TSGP4::dscom(long double tc) {
  // The same geometry is worked out twice, for the Sun and for the Moon, in one loop. The results
  // go two ways: periodic coefficients into members for dpper, and the s and z terms into ds_ for
  // the secular rates in dsinit.
  constexpr long double zes = 0.01675L, zel = 0.05490L;
  constexpr long double c1ss = 2.9864797E-6L, c1l = 4.7968065E-7L;
  constexpr long double zsinis = 0.39785416L, zcosis = 0.91744867L;
  constexpr long double zcosgs = 0.1945905L, zsings = -0.98088458L;

  const long double nm = no_unkozai_;
  const long double em = e_.ECCO;
  long double snodm, cnodm, sinomm, cosomm, sinim, cosim;
  xm::sincos(e_.NODEO, snodm, cnodm);
  xm::sincos(e_.ARGPO, sinomm, cosomm);
  xm::sincos(e_.INCLO, sinim, cosim);
  const long double emsq = em * em;
  const long double betasq = 1.0L - emsq;
  const long double rtemsq = xm::sqrt(betasq);

  // The Moon's node and the argument of its perigee at the epoch.
  const long double day = e_.EPOCH + 18261.5L + tc / 1440.0L;
  // With EPOCH counted from Julian date 2433281.5, day counts from Julian date 2415020.0.
  const long double xnodce = mod2pi(4.5236020L - 9.2422029E-4L * day);
  long double stem, ctem;
  xm::sincos(xnodce, stem, ctem);
  // The cosine of the inclination of the Moon's orbit to the equator, which swings with its node
  // between about 0.878 and 0.949 (28.6 to 18.3 degrees). Its sine therefore stays above 0.31 and
  // can be divided by below.
  const long double zcosil = 0.91375164L - 0.03568096L * ctem;
  const long double zsinil = xm::sqrt(1.0L - zcosil * zcosil);
  const long double zsinhl = 0.089683511L * stem / zsinil;
  // The positive root is right because zsinhl stays below 0.29 in size, so the angle never leaves
  // the range around zero.
  const long double zcoshl = xm::sqrt(1.0L - zsinhl * zsinhl);
  const long double gam = 5.8351514L + 0.0019443680L * day;
  long double zx = 0.39785416L * stem / zsinil;
  const long double zy = zcoshl * ctem + 0.91744867L * zsinhl * stem;
  // The quadrant of the angle matters here, so the two-argument form is used; the quotient zx / zy
  // would lose it.
  zx = atan2(zx, zy);
  zx = gam + zx - xnodce;
  long double zsingl, zcosgl;
  xm::sincos(zx, zsingl, zcosgl);

  // The Sun first, then the Moon.
  long double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis;
  // For the Sun the node angle is the satellite's own node; for the Moon it is replaced by the
  // difference of the two nodes.
  long double zcosh = cnodm, zsinh = snodm, cc = c1ss;
  const long double xnoi = 1.0L / nm;
  // Declared outside the loop because the values left by the second pass, the Moon's, are used
  // after it. The names starting with ss and sz keep the Sun's.
  long double s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
  long double z1 = 0, z2 = 0, z3 = 0, z11 = 0, z12 = 0, z13 = 0, z21 = 0, z22 = 0, z23 = 0, z31 = 0, z32 = 0,
              z33 = 0;
  long double ss1 = 0, ss2 = 0, ss3 = 0, ss4 = 0, ss5 = 0, ss6 = 0, ss7 = 0;
  long double sz1 = 0, sz2 = 0, sz3 = 0, sz11 = 0, sz12 = 0, sz13 = 0, sz21 = 0, sz22 = 0, sz23 = 0, sz31 = 0,
              sz32 = 0, sz33 = 0;
  for (int lsflg = 1; lsflg <= 2; ++lsflg) {
    // a1 to a10 combine the orientation of the disturbing body's orbit with the satellite's node
    // and inclination; x1 to x8 then turn them by the argument of perigee.
    const long double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
    const long double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
    const long double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
    const long double a8 = zsing * zsini;
    const long double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
    const long double a10 = zcosg * zsini;
    const long double a2 = cosim * a7 + sinim * a8;
    const long double a4 = cosim * a9 + sinim * a10;
    const long double a5 = -sinim * a7 + cosim * a8;
    const long double a6 = -sinim * a9 + cosim * a10;

    const long double x1 = a1 * cosomm + a2 * sinomm;
    const long double x2 = a3 * cosomm + a4 * sinomm;
    const long double x3 = -a1 * sinomm + a2 * cosomm;
    const long double x4 = -a3 * sinomm + a4 * cosomm;
    const long double x5 = a5 * sinomm;
    const long double x6 = a6 * sinomm;
    const long double x7 = a5 * cosomm;
    const long double x8 = a6 * cosomm;

    z31 = 12.0L * x1 * x1 - 3.0L * x3 * x3;
    z32 = 24.0L * x1 * x2 - 6.0L * x3 * x4;
    z33 = 12.0L * x2 * x2 - 3.0L * x4 * x4;
    z1 = 3.0L * (a1 * a1 + a2 * a2) + z31 * emsq;
    z2 = 6.0L * (a1 * a3 + a2 * a4) + z32 * emsq;
    z3 = 3.0L * (a3 * a3 + a4 * a4) + z33 * emsq;
    z11 = -6.0L * a1 * a5 + emsq * (-24.0L * x1 * x7 - 6.0L * x3 * x5);
    z12 = -6.0L * (a1 * a6 + a3 * a5) + emsq * (-24.0L * (x2 * x7 + x1 * x8) - 6.0L * (x3 * x6 + x4 * x5));
    z13 = -6.0L * a3 * a6 + emsq * (-24.0L * x2 * x8 - 6.0L * x4 * x6);
    z21 = 6.0L * a2 * a5 + emsq * (24.0L * x1 * x5 - 6.0L * x3 * x7);
    z22 = 6.0L * (a4 * a5 + a2 * a6) + emsq * (24.0L * (x2 * x5 + x1 * x6) - 6.0L * (x4 * x7 + x3 * x8));
    z23 = 6.0L * a4 * a6 + emsq * (24.0L * x2 * x6 - 6.0L * x4 * x8);
    // Uses the z1 just formed, so it cannot move up. Written out, z1 = 6(a1^2 + a2^2) + (1 + e^2)
    // z31, because 2e^2 + (1 - e^2) = 1 + e^2.
    z1 = z1 + z1 + betasq * z31;
    z2 = z2 + z2 + betasq * z32;
    z3 = z3 + z3 + betasq * z33;
    s3 = cc * xnoi;
    // Divides by sqrt(1 - e^2), so the eccentricity has to be below 1.
    s2 = -0.5L * s3 / rtemsq;
    s4 = s3 * rtemsq;
    s1 = -15.0L * em * s4;
    s5 = x1 * x3 + x2 * x4;
    s6 = x2 * x3 + x1 * x4;
    s7 = x2 * x4 - x1 * x3;

    // End of the Sun's pass: its terms are saved before the Moon's pass overwrites them, and the
    // orientation and strength of the Moon are loaded.
    if (lsflg == 1) {
      ss1 = s1, ss2 = s2, ss3 = s3, ss4 = s4, ss5 = s5, ss6 = s6, ss7 = s7;
      sz1 = z1, sz2 = z2, sz3 = z3, sz11 = z11, sz12 = z12, sz13 = z13;
      sz21 = z21, sz22 = z22, sz23 = z23, sz31 = z31, sz32 = z32, sz33 = z33;
      zcosg = zcosgl;
      zsing = zsingl;
      zcosi = zcosil;
      zsini = zsinil;
      // Cosine, and next the sine, of the satellite's node minus the Moon's node angle, by the
      // subtraction formulas.
      zcosh = zcoshl * cnodm + zsinhl * snodm;
      zsinh = snodm * zcoshl - cnodm * zsinhl;
      cc = c1l;
    }
  }

  // Phases of the Moon and, next, of the Sun at the epoch; dpper advances them by znl t and zns t.
  zmol_ = mod2pi(4.7199672L + 0.22997150L * day - gam);
  zmos_ = mod2pi(6.2565837L + 0.017201977L * day);

  // Solar long-period coefficients.
  se2_ = 2.0L * ss1 * ss6;
  se3_ = 2.0L * ss1 * ss7;
  si2_ = 2.0L * ss2 * sz12;
  si3_ = 2.0L * ss2 * (sz13 - sz11);
  sl2_ = -2.0L * ss3 * sz2;
  sl3_ = -2.0L * ss3 * (sz3 - sz1);
  sl4_ = -2.0L * ss3 * (-21.0L - 9.0L * emsq) * zes;
  sgh2_ = 2.0L * ss4 * sz32;
  sgh3_ = 2.0L * ss4 * (sz33 - sz31);
  sgh4_ = -18.0L * ss4 * zes;
  sh2_ = -2.0L * ss2 * sz22;
  sh3_ = -2.0L * ss2 * (sz23 - sz21);

  // Lunar long-period coefficients.
  ee2_ = 2.0L * s1 * s6;
  e3_ = 2.0L * s1 * s7;
  xi2_ = 2.0L * s2 * z12;
  xi3_ = 2.0L * s2 * (z13 - z11);
  xl2_ = -2.0L * s3 * z2;
  xl3_ = -2.0L * s3 * (z3 - z1);
  xl4_ = -2.0L * s3 * (-21.0L - 9.0L * emsq) * zel;
  xgh2_ = 2.0L * s4 * z32;
  xgh3_ = 2.0L * s4 * (z33 - z31);
  xgh4_ = -18.0L * s4 * zel;
  xh2_ = -2.0L * s2 * z22;
  xh3_ = -2.0L * s2 * (z23 - z21);

  // The values are matched by position and share one type, so this list and the fields of Dscom
  // must keep the same order; a swap would still compile.
  ds_ = Dscom{s1,  s2,  s3,   s4,   s5,   ss1,  ss2,  ss3,  ss4, ss5, sz1, sz3, sz11, sz13, sz21, sz23,
              sz31, sz33, z1, z3, z11, z13, z21, z23, z31, z33};
}

// The lunar-solar secular rates and the resonance coefficients of a
// deep-space set.
void TSGP4::dsinit(long double cosim, long double sinim, long double emsq, long double xpidot) {
  constexpr long double q22 = 1.7891679E-6L, q31 = 2.1460748E-6L, q33 = 2.2123015E-7L;
  constexpr long double root22 = 1.7891679E-6L, root44 = 7.3636953E-9L, root54 = 2.1765803E-9L;
  constexpr long double root32 = 3.7393792E-7L, root52 = 1.1428639E-7L;
  constexpr long double znl = 1.5835218E-4L, zns = 1.19459E-5L;
  const Dscom& d = ds_;

  const long double nm = no_unkozai_;
  const long double em = e_.ECCO;
  const long double inclm = e_.INCLO;

  irez_ = 0;
  // Mean motions between these limits are periods of 1200 to 1800 minutes, around one revolution a
  // day.
  if (nm < 0.0052359877L && nm > 0.0034906585L) irez_ = 1;
  // Periods of about 680 to 761 minutes, around two revolutions a day, and just for eccentricities
  // of 0.5 or more.
  if (nm >= 8.26E-3L && nm <= 9.24E-3L && em >= 0.5L) irez_ = 2;

  // Solar terms.
  const long double ses = d.ss1 * zns * d.ss5;
  const long double sis = d.ss2 * zns * (d.sz11 + d.sz13);
  const long double sls = -zns * d.ss3 * (d.sz1 + d.sz3 - 14.0L - 6.0L * emsq);
  const long double sghs = d.ss4 * zns * (d.sz31 + d.sz33 - 6.0L);
  long double shs = -zns * d.ss2 * (d.sz21 + d.sz23);
  // No node rate for inclinations within 3 degrees of 0 or 180.
  const bool flat = inclm < 5.2359877E-2L || inclm > PI - 5.2359877E-2L;
  // Cleared before the division by sin i, which would blow up a small rate near an equatorial
  // plane. The limit 5.2359877E-2 rad is 3 degrees.
  if (flat) shs = 0.0L;
  // From here shs is already divided by sin i, while the lunar shll is not and gets its division
  // where it is added. Mixing the two up would scale the node rate wrongly.
  if (sinim != 0.0L) shs = shs / sinim;
  const long double sgs = sghs - cosim * shs;

  // Lunar terms.
  dedt_ = ses + d.s1 * znl * d.s5;
  didt_ = sis + d.s2 * znl * (d.z11 + d.z13);
  dmdt_ = sls - znl * d.s3 * (d.z1 + d.z3 - 14.0L - 6.0L * emsq);
  const long double sghl = d.s4 * znl * (d.z31 + d.z33 - 6.0L);
  long double shll = -znl * d.s2 * (d.z21 + d.z23);
  if (flat) shll = 0.0L;
  domdt_ = sgs + sghl;
  dnodt_ = shs;
  if (sinim != 0.0L) {
    domdt_ = domdt_ - cosim / sinim * shll;
    dnodt_ = dnodt_ + shll / sinim;
  }

  // Without resonance the coefficients below are not needed, as dspace returns at the same test
  // before it reads them.
  if (irez_ == 0) return;
  const long double theta = mod2pi(gsto_);
  // The inverse of the semi-major axis in Earth radii, since a = (XKE/n)^(2/3).
  const long double aonv = pow23(nm / c_.XKE);

  if (irez_ == 2) {
    // Geopotential resonance of 12-hour orbits.
    const long double cosisq = cosim * cosim;
    const long double e = e_.ECCO;
    const long double esq = e * e;
    const long double eoc = e * esq;
    const long double g201 = -0.306L - (e - 0.64L) * 0.440L;
    long double g211, g310, g322, g410, g422, g520, g533, g521, g532;
    // The g values are polynomial fits in the eccentricity, with separate pieces at 0.65, 0.7 and
    // 0.715. Each piece holds in its own range, so the limits and coefficients must change
    // together.
    if (e <= 0.65L) {
      g211 = 3.616L - 13.2470L * e + 16.2900L * esq;
      g310 = -19.302L + 117.3900L * e - 228.4190L * esq + 156.5910L * eoc;
      g322 = -18.9068L + 109.7927L * e - 214.6334L * esq + 146.5816L * eoc;
      g410 = -41.122L + 242.6940L * e - 471.0940L * esq + 313.9530L * eoc;
      g422 = -146.407L + 841.8800L * e - 1629.014L * esq + 1083.4350L * eoc;
      g520 = -532.114L + 3017.977L * e - 5740.032L * esq + 3708.2760L * eoc;
    } else {
      g211 = -72.099L + 331.819L * e - 508.738L * esq + 266.724L * eoc;
      g310 = -346.844L + 1582.851L * e - 2415.925L * esq + 1246.113L * eoc;
      g322 = -342.585L + 1554.908L * e - 2366.899L * esq + 1215.972L * eoc;
      g410 = -1052.797L + 4758.686L * e - 7193.992L * esq + 3651.957L * eoc;
      g422 = -3581.690L + 16178.110L * e - 24462.770L * esq + 12422.520L * eoc;
      if (e > 0.715L)
        g520 = -5149.66L + 29936.92L * e - 54087.36L * esq + 31324.56L * eoc;
      else
        g520 = 1464.74L - 4664.75L * e + 3763.64L * esq;
    }
    if (e < 0.7L) {
      g533 = -919.22770L + 4988.6100L * e - 9064.7700L * esq + 5542.21L * eoc;
      g521 = -822.71072L + 4568.6173L * e - 8491.4146L * esq + 5337.524L * eoc;
      g532 = -853.66600L + 4690.2500L * e - 8624.7700L * esq + 5341.4L * eoc;
    } else {
      g533 = -37995.780L + 161616.52L * e - 229838.20L * esq + 109377.94L * eoc;
      g521 = -51752.104L + 218913.95L * e - 309468.16L * esq + 146349.42L * eoc;
      g532 = -40023.880L + 170470.89L * e - 242699.48L * esq + 115605.82L * eoc;
    }
    const long double sini2 = sinim * sinim;
    const long double f220 = 0.75L * (1.0L + 2.0L * cosim + cosisq);
    const long double f221 = 1.5L * sini2;
    const long double f321 = 1.875L * sinim * (1.0L - 2.0L * cosim - 3.0L * cosisq);
    const long double f322 = -1.875L * sinim * (1.0L + 2.0L * cosim - 3.0L * cosisq);
    const long double f441 = 35.0L * sini2 * f220;
    const long double f442 = 39.3750L * sini2 * sini2;
    const long double f522 = 9.84375L * sinim *
                             (sini2 * (1.0L - 2.0L * cosim - 5.0L * cosisq) +
                              0.33333333L * (-2.0L + 4.0L * cosim + 6.0L * cosisq));
    const long double f523 = sinim * (4.92187512L * sini2 * (-2.0L - 4.0L * cosim + 10.0L * cosisq) +
                                      6.56250012L * (1.0L + 2.0L * cosim - 3.0L * cosisq));
    const long double f542 =
        29.53125L * sinim * (2.0L - 8.0L * cosim + cosisq * (-12.0L + 8.0L * cosim + 10.0L * cosisq));
    const long double f543 =
        29.53125L * sinim * (-2.0L - 8.0L * cosim + cosisq * (12.0L + 8.0L * cosim - 10.0L * cosisq));
    const long double xno2 = nm * nm;
    const long double ainv2 = aonv * aonv;
    // temp1 starts with 1/a^2 and gains one factor 1/a before each new group, so the d22, d32, d44
    // and d52 groups use the powers 2, 3, 4 and 5. d54 shares the fifth power with d52.
    long double temp1 = 3.0L * xno2 * ainv2;
    long double temp = temp1 * root22;
    d2201_ = temp * f220 * g201;
    d2211_ = temp * f221 * g211;
    temp1 = temp1 * aonv;
    temp = temp1 * root32;
    d3210_ = temp * f321 * g310;
    d3222_ = temp * f322 * g322;
    temp1 = temp1 * aonv;
    temp = 2.0L * temp1 * root44;
    d4410_ = temp * f441 * g410;
    d4422_ = temp * f442 * g422;
    temp1 = temp1 * aonv;
    temp = temp1 * root52;
    d5220_ = temp * f522 * g520;
    d5232_ = temp * f523 * g532;
    temp = 2.0L * temp1 * root54;
    d5421_ = temp * f542 * g521;
    d5433_ = temp * f543 * g533;
    // The resonance angle M + 2 node - 2 theta at the epoch. dspace solves the same relation for M
    // after integrating, so the two must agree.
    xlamo_ = mod2pi(e_.MO + e_.NODEO + e_.NODEO - theta - theta);
    // The secular rate of that angle less the mean motion; the integrator adds its own varying
    // mean motion back as xldot = xni + xfact_.
    xfact_ = mdot_ + dmdt_ + 2.0L * (nodedot_ + dnodt_ - RPTIM) - no_unkozai_;
  } else {
    // Synchronous (one-day) resonance.
    const long double g200 = 1.0L + emsq * (-2.5L + 0.8125L * emsq);
    const long double g310 = 1.0L + 2.0L * emsq;
    const long double g300 = 1.0L + emsq * (-6.0L + 6.60937L * emsq);
    const long double f220 = 0.75L * (1.0L + cosim) * (1.0L + cosim);
    const long double f311 = 0.9375L * sinim * sinim * (1.0L + 3.0L * cosim) - 0.75L * (1.0L + cosim);
    long double f330 = 1.0L + cosim;
    f330 = 1.875L * f330 * f330 * f330;
    long double del1 = 3.0L * nm * nm * aonv * aonv;
    del2_ = 2.0L * del1 * f220 * g200 * q22;
    del3_ = 3.0L * del1 * f330 * g300 * q33 * aonv;
    del1_ = del1 * f311 * g310 * q31 * aonv;
    // Here the angle is M + node + argument of perigee - theta, again undone at the end of dspace.
    xlamo_ = mod2pi(e_.MO + e_.NODEO + e_.ARGPO - theta);
    xfact_ = mdot_ + xpidot - RPTIM + dmdt_ + domdt_ + dnodt_ - no_unkozai_;
  }
}

// The lunar-solar secular terms and the resonance integration (by the
// Euler-Maclaurin steps of 720 minutes from the epoch) at T minutes.
void TSGP4::dspace(long double t, Mean& m) const {
  constexpr long double fasx2 = 0.13130908L, fasx4 = 2.8843198L, fasx6 = 0.37448087L;
  constexpr long double g22 = 5.7686396L, g32 = 0.95240898L, g44 = 1.8014998L, g52 = 1.0508330L,
                        g54 = 4.4108898L;
  // step2 is half the square of the step, 720 x 720 / 2 = 259200, the second-order factor for
  // either direction of time.
  constexpr long double stepp = 720.0L, stepn = -720.0L, step2 = 259200.0L;

  // The sidereal angle at time t, not at the epoch, to turn the resonance angle back into a mean
  // anomaly.
  const long double theta = mod2pi(gsto_ + t * RPTIM);
  m.em = m.em + dedt_ * t;
  m.inclm = m.inclm + didt_ * t;
  m.argpm = m.argpm + domdt_ * t;
  m.nodem = m.nodem + dnodt_ * t;
  m.mm = m.mm + dmdt_ * t;

  if (irez_ == 0) return;
  // The integration restarts at the epoch in each call and stores nothing, which keeps the method
  // const and independent of call order. The cost grows with the time span, one pass per 720
  // minutes.
  long double atime = 0.0L, xni = no_unkozai_, xli = xlamo_;
  const long double delt = t > 0.0L ? stepp : stepn;
  long double ft = 0.0L, xndt = 0.0L, xldot = 0.0L, xnddt = 0.0L;
  // Steps toward t until less than one step is left. For t = 1500 atime goes 0, 720, 1440 and ft =
  // 60; for t = -1500 it ends at -1440 with ft = -60; t = 0 leaves on the first pass.
  for (;;) {
    // The rates at the integrator's time.
    if (irez_ != 2) {
      long double s1, c1, s2, c2, s3, c3;
      xm::sincos(xli - fasx2, s1, c1);
      xm::sincos(2.0L * (xli - fasx4), s2, c2);
      xm::sincos(3.0L * (xli - fasx6), s3, c3);
      xndt = del1_ * s1 + del2_ * s2 + del3_ * s3;
      xldot = xni + xfact_;
      xnddt = del1_ * c1 + 2.0L * del2_ * c2 + 3.0L * del3_ * c3;
      // The sum above is the derivative by the angle; multiplying by the angle's rate makes it the
      // derivative by time.
      xnddt = xnddt * xldot;
    } else {
      // The perigee is carried to the integrator's time with its secular rate alone, without the
      // drag or lunar-solar changes.
      const long double xomi = e_.ARGPO + argpdot_ * atime;
      const long double x2omi = xomi + xomi;
      const long double x2li = xli + xli;
      long double sa, ca, sb, cb, sc, cc, sd, cd, se, ce, sf, cf, sg, cg, sh, ch, si, ci, sj, cj;
      xm::sincos(x2omi + xli - g22, sa, ca);
      xm::sincos(xli - g22, sb, cb);
      xm::sincos(xomi + xli - g32, sc, cc);
      xm::sincos(-xomi + xli - g32, sd, cd);
      xm::sincos(x2omi + x2li - g44, se, ce);
      xm::sincos(x2li - g44, sf, cf);
      xm::sincos(xomi + xli - g52, sg, cg);
      xm::sincos(-xomi + xli - g52, sh, ch);
      xm::sincos(xomi + x2li - g54, si, ci);
      xm::sincos(-xomi + x2li - g54, sj, cj);
      xndt = d2201_ * sa + d2211_ * sb + d3210_ * sc + d3222_ * sd + d4410_ * se + d4422_ * sf + d5220_ * sg +
             d5232_ * sh + d5421_ * si + d5433_ * sj;
      xldot = xni + xfact_;
      xnddt = d2201_ * ca + d2211_ * cb + d3210_ * cc + d3222_ * cd + d5220_ * cg + d5232_ * ch +
              2.0L * (d4410_ * ce + d4422_ * cf + d5421_ * ci + d5433_ * cj);
      xnddt = xnddt * xldot;
    }
    // Tested after the rates are formed, so on leaving the loop they belong to the final atime and
    // serve the partial step below.
    if (std::fabs(t - atime) >= stepp) {
      xli = xli + xldot * delt + xndt * step2;
      xni = xni + xndt * delt + xnddt * step2;
      atime = atime + delt;
    } else {
      ft = t - atime;
      break;
    }
  }
  // A second-order Taylor step over the remaining ft minutes, for the mean motion and then the
  // angle.
  m.nm = xni + xndt * ft + xnddt * ft * ft * 0.5L;
  const long double xl = xli + xldot * ft + xndt * ft * ft * 0.5L;
  // Solves the definition of xlamo_ for the mean anomaly. It needs the node and perigee of time t,
  // which the lines at the top of this method have already moved.
  if (irez_ != 1)
    m.mm = xl - 2.0L * m.nodem + 2.0L * theta;
  else
    m.mm = xl - m.nodem - m.argpm + theta;
}

// The lunar-solar long-period periodics at T minutes, applied to the
// elements (with Lyddane's form below an inclination of 0.2 rad).
void TSGP4::dpper(long double t, long double& ep, long double& inclp, long double& nodep, long double& argpp,
                  long double& mp) const {
  constexpr long double zns = 1.19459E-5L, zes = 0.01675L, znl = 1.5835218E-4L, zel = 0.05490L;

  long double zm = zmos_ + zns * t;
  // First order of the equation of the centre: the mean phase zm plus 2e sin zm.
  long double zf = zm + 2.0L * zes * xm::sin(zm);
  long double sinzf, coszf;
  xm::sincos(zf, sinzf, coszf);
  // Equals -cos(2 zf)/4, and f3 equals -sin(2 zf)/4, so these terms run at twice the body's angle.
  // The same variables are filled again for the Moon, so the solar sums must be taken first.
  long double f2 = 0.5L * sinzf * sinzf - 0.25L;
  long double f3 = -0.5L * sinzf * coszf;
  const long double ses = se2_ * f2 + se3_ * f3;
  const long double sis = si2_ * f2 + si3_ * f3;
  const long double sls = sl2_ * f2 + sl3_ * f3 + sl4_ * sinzf;
  const long double sghs = sgh2_ * f2 + sgh3_ * f3 + sgh4_ * sinzf;
  const long double shs = sh2_ * f2 + sh3_ * f3;
  zm = zmol_ + znl * t;
  zf = zm + 2.0L * zel * xm::sin(zm);
  xm::sincos(zf, sinzf, coszf);
  f2 = 0.5L * sinzf * sinzf - 0.25L;
  f3 = -0.5L * sinzf * coszf;
  const long double sel = ee2_ * f2 + e3_ * f3;
  const long double sil = xi2_ * f2 + xi3_ * f3;
  const long double sll = xl2_ * f2 + xl3_ * f3 + xl4_ * sinzf;
  const long double sghl = xgh2_ * f2 + xgh3_ * f3 + xgh4_ * sinzf;
  const long double shll = xh2_ * f2 + xh3_ * f3;
  const long double pe = ses + sel;
  const long double pinc = sis + sil;
  const long double pl = sls + sll;
  long double pgh = sghs + sghl;
  long double ph = shs + shll;

  // Applied before the sine and cosine are taken, as both forms below work with the perturbed
  // inclination.
  inclp = inclp + pinc;
  ep = ep + pe;
  long double sinip, cosip;
  xm::sincos(inclp, sinip, cosip);

  // The perturbed inclination chooses the form.
  if (inclp >= 0.2L) {
    // ph is divided first because the correction of the perigee uses the divided value.
    ph = ph / sinip;
    pgh = pgh - cosip * ph;
    argpp = argpp + pgh;
    nodep = nodep + ph;
    mp = mp + pl;
  } else {
    long double sinop, cosop;
    // Below 0.2 rad dividing by sin i would magnify the terms. The changes are applied instead to
    // sin i sin(node) and sin i cos(node), and the node is recovered from their quotient.
    xm::sincos(nodep, sinop, cosop);
    long double alfdp = sinip * sinop;
    long double betdp = sinip * cosop;
    const long double dalf = ph * cosop + pinc * cosip * sinop;
    const long double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp = alfdp + dalf;
    betdp = betdp + dbet;
    nodep = mod2pi(nodep);
    // The node is multiplied by cos i in xls, so a whole turn added here does change the result;
    // that is why the wrapping depends on the mode.
    if (nodep < 0.0L && mode_ == 'a') nodep = nodep + TWOPI;
    long double xls = mp + argpp + cosip * nodep;
    const long double dls = pl + pgh - pinc * nodep * sinip;
    xls = xls + dls;
    const long double xnoh = nodep;
    nodep = atan2(alfdp, betdp);
    if (nodep < 0.0L && mode_ == 'a') nodep = nodep + TWOPI;
    // Puts the new node on the same turn as the old one. With 3.1 before and -3.1 after, the gap
    // 6.2 exceeds pi and the node becomes 3.183. Otherwise the jump would leak into the argument
    // of perigee below.
    if (std::fabs(xnoh - nodep) > PI) {
      if (nodep < xnoh)
        nodep = nodep + TWOPI;
      else
        nodep = nodep - TWOPI;
    }
    mp = mp + pl;
    // Chosen so that mp + argpp + cos i times the node equals xls; mp and nodep must already have
    // their final values.
    argpp = xls - mp - cosip * nodep;
  }
}

// Returns 0 on success, 1 for a time or eccentricity out of range, 2 for no INIT or a mean motion
// not above zero, 3 for the perturbed eccentricity, 4 for a negative semi-latus rectum and 6 for
// decay. The tests are written as negated comparisons so that NaN fails them too.
int TSGP4::PROPAGATE(long double TSINCE, TVECT3& R, TVECT3& V) const {
  set_nan(R, V);
  if (!ready_ || !(e_.NO > 0.0L)) return 2;
  // NaN and times beyond 1E9 minutes are refused. The bound also limits the loop in dspace, to
  // about 1.4 million steps.
  if (!(std::fabs(TSINCE) <= 1.0E9L)) return 1;
  const long double t = TSINCE;
  // Converts speeds from the internal unit to km/s, about 7.905 for WGS72.
  const long double vkmpersec = c_.RADIUS * c_.XKE / 60.0L;

  // Secular gravity and atmospheric drag.
  const long double xmdf = e_.MO + mdot_ * t;
  const long double argpdf = e_.ARGPO + argpdot_ * t;
  const long double nodedf = e_.NODEO + nodedot_ * t;
  Mean m{};
  m.argpm = argpdf;
  m.mm = xmdf;
  const long double t2 = t * t;
  m.nodem = nodedf + nodecf_ * t2;
  // tempa scales the semi-major axis (squared, below), tempe lowers the eccentricity and templ
  // advances the mean longitude. At t = 0 they are 1, 0 and 0.
  long double tempa = 1.0L - cc1_ * t;
  long double tempe = e_.BSTAR * cc4_ * t;
  long double templ = t2cof_ * t2;
  if (isimp_ != 1) {
    const long double delomg = omgcof_ * t;
    const long double delmtemp = 1.0L + eta_ * xm::cos(xmdf);
    const long double delm = xmcof_ * (delmtemp * delmtemp * delmtemp - delmo_);
    const long double temp = delomg + delm;
    // What is added to the mean anomaly is taken from the perigee, so their sum is unchanged. m.mm
    // must be updated before its sine is used for tempe.
    m.mm = xmdf + temp;
    m.argpm = argpdf - temp;
    const long double t3 = t2 * t;
    const long double t4 = t3 * t;
    tempa = tempa - d2_ * t2 - d3_ * t3 - d4_ * t4;
    tempe = tempe + e_.BSTAR * cc5_ * (xm::sin(m.mm) - sinmao_);
    templ = templ + t3cof_ * t3 + t4 * (t4cof_ + t * t5cof_);
  }
  m.nm = no_unkozai_;
  m.em = e_.ECCO;
  m.inclm = e_.INCLO;
  // Runs after the drag on the node, because the resonance branch subtracts the node from its
  // angle. It changes all six fields for a resonant set, and all but nm otherwise.
  if (method_ == 'd') dspace(t, m);

  if (!(m.nm > 0.0L)) return std::isnan(m.nm) ? 1 : 2;
  // For a near-Earth set nm is the epoch's, whose a is ao.
  const long double a0 = method_ == 'd' ? pow23(c_.XKE / m.nm) : ao_;
  const long double am = a0 * tempa * tempa;
  // Kepler's third law again, now with the axis reduced by drag; m.nm is not used beyond this
  // point.
  const long double nm = c_.XKE / (am * xm::sqrt(am));
  long double em = m.em - tempe;
  // A slightly negative eccentricity, down to -0.001, is accepted as a result of the drag term and
  // raised to 1E-6 below.
  if (!(em < 1.0L && em >= -0.001L)) return 1;
  // Kept from zero: the eccentricity divides below.
  if (em < 1.0E-6L) em = 1.0E-6L;
  long double mm = m.mm + no_unkozai_ * templ;
  long double xlm = mm + m.argpm + m.nodem;
  long double nodem = mod2pi(m.nodem);
  long double argpm = mod2pi(m.argpm);
  xlm = mod2pi(xlm);
  // Formed again from the reduced angles, so that the mean anomaly, perigee and node still add up
  // to xlm within whole turns.
  mm = mod2pi(xlm - argpm - nodem);
  const long double inclm = m.inclm;

  // Lunar-solar periodics.
  long double ep = em, xincp = inclm, argpp = argpm, nodep = nodem, mp = mm;
  // A near-Earth inclination is the epoch's.
  long double sinip = sinio_, cosip = cosio_;
  if (method_ == 'd') xm::sincos(inclm, sinip, cosip);
  // Local copies, because a deep-space orbit replaces them with values for its perturbed
  // inclination while the stored ones stay those of the epoch.
  long double aycof = aycof_, xlcof = xlcof_, con41 = con41_, x1mth2 = x1mth2_, x7thm1 = x7thm1_;
  if (method_ == 'd') {
    dpper(t, ep, xincp, nodep, argpp, mp);
    // The same plane and position with a positive inclination: turning the node by pi and the
    // perigee by -pi makes up for the changed sign.
    if (xincp < 0.0L) {
      xincp = -xincp;
      nodep = nodep + PI;
      argpp = argpp - PI;
    }
    if (!(ep >= 0.0L && ep <= 1.0L)) return 3;
    xm::sincos(xincp, sinip, cosip);
    aycof = -0.5L * c_.J3OJ2 * sinip;
    if (std::fabs(cosip + 1.0L) > 1.5E-12L)
      xlcof = -0.25L * c_.J3OJ2 * sinip * (3.0L + 5.0L * cosip) / (1.0L + cosip);
    else
      xlcof = -0.25L * c_.J3OJ2 * sinip * (3.0L + 5.0L * cosip) / 1.5E-12L;
  }

  // Long-period periodics.
  long double sinap, cosap;
  xm::sincos(argpp, sinap, cosap);
  // The eccentricity as a vector, e cos w and e sin w, which avoids trouble with an ill-defined
  // perigee on nearly circular orbits. The long-period J3 terms are added to the second component
  // and to the longitude xl.
  const long double axnl = ep * cosap;
  long double temp = 1.0L / (am * (1.0L - ep * ep));
  const long double aynl = ep * sinap + temp * aycof;
  const long double xl = mp + argpp + nodep + temp * xlcof * axnl;

  // Kepler's equation, in the modified form, by Newton's method with the
  // step bounded to 0.95 rad, at most 10 steps.
  const long double u = mod2pi(xl - nodep);
  // The unknown is the eccentric anomaly plus the argument of perigee. The large start value of
  // tem5 just lets the loop begin.
  long double eo1 = u, tem5 = 9999.9L, sineo1 = 0.0L, coseo1 = 1.0L;
  for (int ktr = 1; std::fabs(tem5) >= 1.0E-12L && ktr <= 10; ++ktr) {
    xm::sincos(eo1, sineo1, coseo1);
    // The derivative of the equation, 1 - e cos E, is formed first and then replaced by the Newton
    // step. The sine and cosine left after the loop belong to the start of the last pass, less
    // than 1E-12 rad away once it has converged.
    tem5 = 1.0L - coseo1 * axnl - sineo1 * aynl;
    tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
    if (std::fabs(tem5) >= 0.95L) tem5 = tem5 > 0.0L ? 0.95L : -0.95L;
    eo1 = eo1 + tem5;
  }

  // Short-period preliminary quantities.
  const long double ecose = axnl * coseo1 + aynl * sineo1;
  const long double esine = axnl * sineo1 - aynl * coseo1;
  const long double el2 = axnl * axnl + aynl * aynl;
  // The semi-latus rectum; it turns negative when the vector (axnl, aynl) is longer than 1, which
  // the long-period terms can cause.
  const long double pl = am * (1.0L - el2);
  if (!(pl >= 0.0L)) return 4;
  const long double rl = am * (1.0L - ecose);
  const long double rdotl = xm::sqrt(am) * esine / rl;
  const long double rvdotl = xm::sqrt(pl) / rl;
  const long double betal = xm::sqrt(1.0L - el2);
  temp = esine / (1.0L + betal);
  const long double sinu = am / rl * (sineo1 - aynl - axnl * temp);
  const long double cosu = am / rl * (coseo1 - axnl + aynl * temp);
  // The argument of latitude, on its way to carrying the short-period correction. sin2u and cos2u
  // come from sinu and cosu, so the later change of su does not affect them.
  long double su = atan2(sinu, cosu);
  const long double sin2u = (cosu + cosu) * sinu;
  const long double cos2u = 1.0L - 2.0L * sinu * sinu;
  temp = 1.0L / pl;
  const long double temp1 = 0.5L * c_.J2 * temp;
  const long double temp2 = temp1 * temp;

  // Short-period periodics.
  if (method_ == 'd') {
    const long double cosisq = cosip * cosip;
    // The perturbed inclination replaces the epoch's in these factors; near-Earth orbits keep the
    // stored values.
    con41 = 3.0L * cosisq - 1.0L;
    x1mth2 = 1.0L - cosisq;
    x7thm1 = 7.0L * cosisq - 1.0L;
  }
  const long double mrt = rl * (1.0L - 1.5L * temp2 * betal * con41) + 0.5L * temp1 * x1mth2 * cos2u;
  su = su - 0.25L * temp2 * x7thm1 * sin2u;
  const long double xnode = nodep + 1.5L * temp2 * cosip * sin2u;
  const long double xinc = xincp + 1.5L * temp2 * cosip * sinip * cos2u;
  // Radial speed, and next the transverse speed, in units of the circular speed at one Earth
  // radius; dividing by XKE brings the terms in nm to that unit.
  const long double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / c_.XKE;
  const long double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5L * con41) / c_.XKE;

  // Orientation vectors.
  long double sinsu, cossu, snod, cnod, sini, cosi;
  xm::sincos(su, sinsu, cossu);
  xm::sincos(xnode, snod, cnod);
  xm::sincos(xinc, sini, cosi);
  // (ux, uy, uz) is the unit vector to the satellite and (vx, vy, vz) the one at right angles to
  // it in the orbital plane, in the direction of motion.
  const long double xmx = -snod * cosi;
  const long double xmy = cnod * cosi;
  const long double ux = xmx * sinsu + cnod * cossu;
  const long double uy = xmy * sinsu + snod * cossu;
  const long double uz = sini * sinsu;
  const long double vx = xmx * cossu - cnod * sinsu;
  const long double vy = xmy * cossu - snod * sinsu;
  const long double vz = sini * cossu;

  // Decay: the radius below one Earth radius.
  if (!(mrt >= 1.0L)) return 6;
  // The outputs are written after the last test, so each error return above leaves both vectors
  // NaN.
  R[1] = mrt * ux * c_.RADIUS;
  R[2] = mrt * uy * c_.RADIUS;
  R[3] = mrt * uz * c_.RADIUS;
  V[1] = (mvt * ux + rvdot * vx) * vkmpersec;
  V[2] = (mvt * uy + rvdot * vy) * vkmpersec;
  V[3] = (mvt * uz + rvdot * vz) * vkmpersec;
  return 0;
}

}  // namespace satastro
