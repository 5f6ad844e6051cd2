#include <satastro/unfornor.h>

#include <cmath>

#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

// Constants of the field, shared by both directions.
constexpr long double FMNOR = 398600.448L;         // mu, km^3/s^2
constexpr long double RZNOR = 6378.137L;           // equatorial radius, km
constexpr long double CJ2NOR = 209.728850857L;     // c, km
constexpr long double SIGNOR = -0.0355889244242L;  // sigma

constexpr long double ONEOVERTWOPI = 1.0L / PI22;  // revolutions per radian
constexpr long double TWOTHIRDS = 0.666666666666666666685L;  // the exponent 2/3
// Right angle of the node relation: this decimal, not pi/2 to full precision.
constexpr long double NODEQUARTER = 1.570796326794896L;
// Convergence bound of the Kepler-like equation (stored as
// 9.99999999999999999994E-16).
constexpr long double KEPLEREPS = 1.0E-15L;
constexpr int KEPLERMAXPASS = 15;

// Below this |sin i| the orbit counts as equatorial: the root iteration and
// the latitude angle divide by quantities that vanish with sin i.
constexpr long double SINIFLOOR = 1.0E-11L;

// The square root of a quantity that is non-negative in exact arithmetic:
// a negative argument (rounding, or the truncated series near a turning
// point) gives the limit 0. NaN stays NaN.
long double ROOT0(long double X) { return X < 0.0L ? 0.0L : xm::sqrt(X); }

// Degrees, brought into [0, 360]: 360 is added while below 0, then
// subtracted while above 360 (exactly 360 stays). Values far outside the
// range (impossible for the method's own angles) are first reduced by an
// exact remainder so that the loops stay short; non-finite values give NaN.
long double TO360(long double X) {
  if (!std::isfinite(X)) return NOTANUMBER;
  if (std::fabs(X) > 1.0E6L) X = std::fmod(X, 360.0L);
  while (X < 0.0L) X = X + 360.0L;
  while (X > 360.0L) X = X - 360.0L;
  return X;
}

}  // namespace

void ELEMC(long double AI, long double AE, long double ANOB, COEFTYPE& C) {
  const long double FM = FMNOR, RZ = RZNOR, CJ2 = CJ2NOR, SIG = SIGNOR;
  const long double AN0 = ANOB * PI22 / SECDAY;
  const long double S = AI * GRARAD;
  long double ASZ, AC;
  xm::sincos(S, ASZ, AC);
  long double AD = ASZ;
  long double ADZ = -ASZ;
  // -(n mu)^(2/3) = -mu/a0.
  const long double A1 = -xm::exp(TWOTHIRDS * xm::ln(AN0 * FM));
  const long double F0 = -FM / A1;  // a0
  long double AB = F0;
  const long double FC = CJ2 / F0;
  const long double RE = 1.0L - AE * AE;
  const long double F1 = 2.0L - RE;
  const long double F2 = RE * RE;
  long double P2 = 0.0L, P4 = 0.0L, RD = 0.0L, R1 = 0.0L;
  // The roots s1 = AD, s2 = ADZ of the eta-motion and the semi-major axis:
  // four passes, no convergence test.
  for (int PASS = 1; PASS <= 4; ++PASS) {
    const long double PE = CJ2 / (RE * AB);
    P2 = PE * PE;
    P4 = P2 * P2;
    const long double PS = SIG * PE;
    const long double D2 = AD * AD;
    RD = 1.0L - D2;
    const long double D4 = D2 * D2;
    const long double RC = 1.0L - 2.0L * PS * AD - D2 * P2 * RE;
    const long double RR = 1.0L + 2.0L * P2 * D2 * F1 + D4 * P4 * F2;
    R1 = RC / RR;
    const long double F3 = 1.0L - R1 * RD;
    AB = (1.0L - RE * P2 * RD * R1) * F0;
    const long double DZ2 = ADZ * ADZ;
    const long double RDZ = 1.0L - DZ2;
    const long double DZ4 = DZ2 * DZ2;
    const long double RCZ = 1.0L - 2.0L * PS * ADZ - DZ2 * P2 * RE;
    const long double RRZ = 1.0L + 2.0L * P2 * DZ2 * F1 + DZ4 * P4 * F2;
    const long double R2 = RCZ / RRZ;
    const long double F4 = 1.0L - R2 * RDZ;
    const long double F5 = F3 + ADZ * D2 * (2.0L * PS + PE * FC * (2.0L * AD + ADZ));
    const long double F6 = F4 + AD * DZ2 * (2.0L * PS + PE * FC * (2.0L * ADZ + AD));
    const long double F7 = xm::sqrt(std::fabs((F5 / F6) * (F4 / F3)));
    const long double F9 = R1 / R2;
    const long double F8 = 2.0L * F7 * (1.0L + F7) * F9 * ASZ;
    const long double G = (1.0L + F7) * ASZ;
    ADZ = ((F9 - 1.0L) - G * G * F9 + (1.0L - F7 * F7 * F9) * DZ2) / F8;
    AD = (1.0L + F7) * ASZ + F7 * ADZ;
  }
  const long double R3 = (1.0L + 2.0L * P2 * F1 + F2 * P4) * AB * FM * RE * RD * R1;
  long double A3 = xm::sqrt(std::fabs(R3));
  if (AC < 0.0L) A3 = -A3;
  const long double A2 =
      -FM * AB * RE * (1.0L + 2.0L * P2 * F1 * RD * R1 + F2 * P4 * RD * R1);
  C[1] = FM;
  C[2] = RZ;
  C[3] = CJ2;
  C[4] = SIG;
  C[5] = A1;
  C[6] = A2;
  C[7] = A3;
  C[8] = AB;
  C[9] = AE;
  C[10] = ASZ;
  C[11] = AC;
  C[12] = AD;
  C[13] = ADZ;
  C[31] = -C[8] * C[9] * A1 / FM;  // e a / a0
  C[41] = AN0;
  CRONA(C);
}

void CRONA(COEFTYPE& C) {
  const long double FM = C[1], CJ2 = C[3], SIG = C[4];
  const long double A = C[8], E = C[9], S = C[10];
  long double K = xm::sqrt(std::fabs(1.0L - S * S));  // cos i, with the sign of alpha3
  if (C[7] < 0.0L) K = -K;
  const long double E2 = E * E, E4 = E2 * E2, RE = 1.0L - E2;
  const long double S2 = S * S, S4 = S2 * S2, RS = 1.0L - S2;
  const long double P = CJ2 / (RE * A);
  const long double Q = P * P;
  const long double PS = SIG * P;
  const long double Z2 = SIG * SIG;

  const long double AX =
      E * (1.0L + RE * Q *
                      ((1.0L - 2.0L * S2) +
                       Q * (3.0L - 16.0L * S2 + 14.0L * S4 - 2.0L * E2 * (RS * RS))));
  C[14] = AX;
  const long double AG =
      -PS * ((1.0L - 2.0L * S2) -
             Q * (3.0L - 12.0L * S2 + 10.0L * S4 + (1.0L - 2.0L * S4) * E2));
  C[15] = AG;
  const long double AT = S * PS * (1.0L - Q * (5.0L - 6.0L * S2 - (1.0L - 2.0L * S2) * E2));
  C[16] = AT;
  const long double AK1 = (Q / 8.0L) * S2 * (Z2 + RE - 4.0L * Q * RE * RS);
  C[26] = AK1;
  const long double AK2 =
      (Q / 8.0L) * E2 * (S2 - Q * (1.0L - 10.0L * S2 + 11.0L * S4 + S4 * E2));
  C[27] = AK2;
  const long double PM = xm::sqrt(A * FM * RE);
  const long double H = Q / 2.0L;
  const long double H4 = Q * Q / 8.0L;
  const long double AG1 =
      PM * (1.0L + H * ((6.0L - 7.0L * S2) * Z2 + (E2 + 3.0L) * RS) -
            RS * H4 *
                ((34.0L * S2 + 6.0L) * E2 + (11.0L * S2 + 9.0L) + (3.0L * S2 + 1.0L) * E4));
  C[17] = AG1;
  const long double AG2 =
      PM * (1.0L - H * (3.0L - 4.0L * S2 - E2) -
            H4 * ((2.0L - 40.0L * S2 + 48.0L * S4) * E2 + (9.0L - 72.0L * S2 + 64.0L * S4) +
                  E4));
  C[18] = AG2;
  const long double AN = (1.0L + 2.0L * AK2 + 9.0L * (AK2 * AK2)) * AG1 /
                         ((1.0L + 2.0L * AK1 + 9.0L * (AK1 * AK1)) * AG2);
  C[19] = AN;
  const long double G = S * PS * K;
  const long double W = Q / 16.0L;
  const long double R1 = K * Q;
  const long double R2 = Q / 8.0L;
  const long double R3 = Q / 2.0L;
  const long double R4 = K * (Q * Q) / 64.0L;
  C[20] = 2.0L * G * (1.0L - Q * (4.0L - 5.0L * S2 + S2 * E2));  // AQ
  C[21] = -R1 * (1.0L + E2 / 2.0L +
                 W * (24.0L - 56.0L * S2 - 4.0L * E2 * (16.0L * S2 + 1.0L) -
                      (3.0L * S2 + 2.0L) * E4));  // AC0
  C[22] = -2.0L * R1 * E * (1.0L + R2 * (4.0L - 28.0L * S2 - (7.0L * S2 + 6.0L) * E2));  // AC1
  C[23] = -(R1 / 4.0L) * E2 * (1.0L - R3 * ((S2 + 1.0L) * E2 + 11.0L));  // AC2
  C[24] = 16.0L * R4 * E * E2 * (2.0L - S2);                              // AC3
  C[25] = E4 * R4 * (S2 + 2.0L);                                          // AC4
  const long double AQ0 =
      -(R1 / 2.0L) *
      (3.0L * Z2 + RE - 2.0L * W * RE * ((3.0L * S2 + 2.0L) * E2 + 30.0L - 35.0L * S2));
  C[28] = AQ0;
  C[29] = G * Q * RE;                  // AQ1
  C[30] = 6.0L * R4 * S2 * (RE * RE);  // AQ2
  const long double F2 =
      1.0L - (4.0L - 7.0L * S2) * RE * R3 -
      ((20.0L - 136.0L * S2 + 113.0L * S4) - (8.0L + 24.0L * S2 - 47.0L * S4) * E2) * R2 * Q * RE;
  const long double F1 =
      RE * Q *
      ((2.0L - 3.0L * S2) +
       R3 * ((2.0L - 22.0L * S2 + 19.0L * S4) - (10.0L - 13.0L * S2) * S2 * E2));
  long double F0 = (RE * RE) / ((F2 + F1) * ROOT0(1.0L - AX * AX));
  const long double B0 = R3 * (-S2 + R3 * (6.0L - 20.0L * S2 + 15.0L * S4 - S4 * E2));
  const long double B1 = -Q * R3 * S2 * (2.0L - S2);
  const long double B2 = 3.0L * Q * R2 * S4;
  const long double AP0 = F0 * (B0 + B1 + B2 * (1.0L + (AX * AX) / 2.0L));
  C[32] = AP0;
  C[33] = F0 * AX * (2.0L * B2 + B1);  // AP1
  C[34] = F0 * B2 * E2 / 4.0L;         // AP2
  F0 = F0 * Q * AG2 / AG1;
  const long double AF0 = F0 * S2 * (1.0L + 3.0L * AK1) / 2.0L;
  C[35] = AF0;
  C[36] = -F0 * S * (2.0L * AG - 1.5L * S * AT);  // AF1
  C[38] = -F0 * S2 * AT / 6.0L;                   // AF3
  C[37] = -F0 * S2 * (AK1 + 0.25L);               // AF2
  C[39] = F0 * S2 * AK1 / 8.0L;                   // AF4
  C[40] = -AP0 - AF0 * AN;                        // ALAM
  C[45] = AN - 1.0L;                              // OH
  C[42] = C[41] / (1.0L - C[40]);
  C[43] = C[42] * C[45];
  C[46] = AQ0 * AN + C[21];  // AMU
  C[44] = C[46] * C[42];
  C[47] = AK1 * (1.0L + 4.0L * AK1);        // AKF2
  C[48] = -0.75L * (AK1 * AK1);             // AKF4
  C[49] = -AN * AK2 * (1.0L + 4.0L * AK2);  // AKP2
  C[50] = 0.75L * AN * (AK2 * AK2);         // AKP4
  C[23] += C[49] * AQ0;
  C[30] += C[47] * AQ0;
  C[34] += C[49] * AF0;
  C[37] += C[47] * AF0;
}

void FROMNORADTODESCART(long double TE, long double AO, long double AU, long double AI,
                        long double AE, long double AM, long double ANOB, long double DNOB,
                        long double TC, TVECT3& XX, TVECT3& VV) {
  COEFTYPE C;
  ELEMC(AI, AE, ANOB, C);
  if (!(C[10] >= SINIFLOOR) || !(ANOB > 0.0L) || !(AE >= 0.0L && AE < 1.0L)) {
    // Equatorial, not bound or not elliptic: outside the method's domain.
    for (int I = 1; I <= 3; ++I) {
      XX[I] = NOTANUMBER;
      VV[I] = NOTANUMBER;
    }
    return;
  }
  // Time terms: the drift of the mean anomaly (rad) and the interval (s).
  const long double DT = TC - TE;
  const long double DDL = PI * DNOB * (DT * DT);
  const long double DIFT = DT * SECDAY;
  // Secular angles.
  const long double UDL = AM * GRARAD + DIFT * C[42] + DDL;
  const long double UDG = PI / 2.0L + (AO * GRARAD + DIFT * C[43]);
  const long double UDH = (AU * GRARAD + DIFT * C[44]) - PI / 2.0L;

  const long double CJ2 = C[3], SIG = C[4], A3 = C[7], AB = C[8], ASZ = C[10], AC = C[11];
  const long double AX = C[14], AG = C[15], AT = C[16], AG1 = C[17], AG2 = C[18], AQ = C[20];
  const long double AC1 = C[22], AC2 = C[23], AC3 = C[24], AC4 = C[25];
  const long double AK1 = C[26], AK2 = C[27], AQ1 = C[29], AQ2 = C[30], AZ = C[31];
  const long double AP1 = C[33], AP2 = C[34];
  const long double AF1 = C[36], AF2 = C[37], AF3 = C[38], AF4 = C[39], ALAM = C[40];
  const long double OH = C[45], AMU = C[46];
  const long double AKF2 = C[47], AKF4 = C[48], AKP2 = C[49], AKP4 = C[50];
  const long double RX = ROOT0(1.0L - AX * AX);
  const long double Z2 = CJ2 * CJ2;
  const long double Z0 = SIG * CJ2;

  // Kepler-like equation by substitution, from E = v = mean anomaly, psi = 0.
  long double EA = UDL, V = UDL;
  long double SE, CE;
  xm::sincos(UDL, SE, CE);
  long double SV = SE, CV = CE;
  long double SF = 0.0L, CF = 1.0L;
  long double EPREV = UDL;
  int J = 0;
  long double DE = 1.0L;
  long double PUDL = 0.0L, SPP = 0.0L, CPP = 0.0L, SPR = 0.0L, SFF = 0.0L;
  while (J < KEPLERMAXPASS && DE > KEPLEREPS) {
    J = J + 1;
    PUDL = V - UDL;
    SPP = 2.0L * SV * CV;
    CPP = CV * CV - SV * SV;
    SPR = 2.0L * SPP * CPP;
    SFF = 2.0L * SF * CF;
    const long double CFF = CF * CF - SF * SF;
    const long double SFR = 2.0L * SFF * CFF;
    const long double S3F = CFF * SF + SFF * CF;  // sin 3psi
    EA = UDL + AZ * SE + ALAM * PUDL - AP1 * SV - AP2 * SPP - AF1 * SF + AF2 * SFF + AF3 * S3F -
         AF4 * SFR;
    xm::sincos(EA, SE, CE);
    const long double RB = 1.0L / (1.0L - AX * CE);
    SV = RB * RX * SE;
    CV = (CE - AX) * RB;
    // v = E plus v - E taken in (-pi, pi].
    V = EA + ANOMALYDIFF(CE * SV - SE * CV, CE * CV + SE * SV);
    const long double PSI = PUDL * OH + UDG + V + AKP2 * SPP + AKP4 * SPR - AKF2 * SFF + AKF4 * SFR;
    xm::sincos(PSI, SF, CF);
    DE = std::fabs(EPREV - EA);
    EPREV = EA;
  }

  // Spheroidal coordinates rho = BS, eta = BT.
  const long double BS = AB * (1.0L - C[9] * CE);
  const long double RT = 1.0L / (1.0L - AT * CF);
  const long double BT = (AG - ASZ * CF) * RT;
  long double R1 = BS * BS + Z2;
  long double R2 = 1.0L - BT * BT;
  const long double R3 = ROOT0(R2 * R1);
  long double R4 = AQ - AC * CF;
  const long double R5 = 1.0L / xm::sqrt(R4 * R4 + SF * SF);

  // Node angle.
  long double BW = UDH + NODEQUARTER + AMU * PUDL + AQ1 * SF - AQ2 * SFF;
  BW = BW + AC1 * SV + AC2 * SPP + AC3 * (CPP * SV + SPP * CV) + AC4 * SPR;

  // Position.
  const long double SW = R5 * R4;
  const long double CW = R5 * SF;
  long double SU, CU;
  xm::sincos(BW, SU, CU);
  XX[1] = (CU * CW - SU * SW) * R3;
  XX[2] = (SU * CW + CU * SW) * R3;
  XX[3] = BT * BS + Z0;

  // Velocity from d rho/dt, d eta/dt and the angular rate about z.
  const long double RI = 1.0L / (Z2 * (BT * BT) + BS * BS);
  R1 = 1.0L / (BS * BS + Z2);
  R2 = 1.0L / (1.0L - BT * BT);
  const long double RXV = RX / (1.0L + AX * CV);
  const long double VS =
      RI * (C[9] * AB * AG2) * (RXV * RXV) * SV * ROOT0(1.0L - 8.0L * AK2 * (SV * SV));
  const long double VT =
      RI * ((ASZ - AT * AG) * AG1) * (RT * RT) * SF * ROOT0(1.0L - 8.0L * AK1 * (CF * CF));
  const long double VW = R1 * A3 * R2;
  R4 = VS * BS * R1 - VT * BT * R2;
  VV[1] = R4 * XX[1] - VW * XX[2];
  VV[2] = R4 * XX[2] + VW * XX[1];
  VV[3] = VT * BS + BT * VS;
}

void ALEI(COEFTYPE& C) {
  const long double FM = C[1], CJ2 = C[3], SIG = C[4];
  const long double A1 = C[5], A2 = C[6], A3 = C[7];
  long double AB = -FM / A1;
  const long double FA = AB;
  const long double FE = -A2 / FM;
  long double RE = FE / FA;
  long double PA = A3 * A3;
  long double RD = -PA / A2;
  long double RDZ = RD;
  const long double FD = RD;
  PA = PA / FM;
  long double PE = 0.0L, PS = 0.0L;
  // Semi-major axis, 1 - e^2 and the roots of the eta-motion: five passes,
  // no convergence test.
  for (int PASS = 1; PASS <= 5; ++PASS) {
    PE = CJ2 / (RE * AB);
    long double P2 = PE * PE;
    PS = SIG * PE;
    const long double D2 = 1.0L - RD;
    const long double AD = xm::sqrt(std::fabs(D2));
    const long double P1 = 2.0L * P2 * (2.0L - RE);
    P2 = RE * P2;
    const long double P4 = P2 * P2;
    long double RR = (D2 * D2) * P4 + D2 * P1 + 1.0L;
    const long double RC = 1.0L - 2.0L * PS * AD - D2 * P2;
    RR = RC / RR;
    const long double RF = (1.0L + P1 + P4) * RR;
    const long double RT = 1.0L + (RF - RR) * RD;
    AB = (1.0L - RD * P2 * RR) * FA;
    RE = FE / (RT * AB);
    RD = RT * FD / RF;
    const long double DZ2 = 1.0L - RDZ;
    const long double ADZ = -xm::sqrt(std::fabs(DZ2));
    const long double RRZ = (DZ2 * DZ2) * P4 + DZ2 * P1 + 1.0L;
    const long double RCZ = 1.0L - 2.0L * PS * ADZ - DZ2 * P2;
    RDZ = RRZ * PA / ((1.0L + P1 + P4) * RE * AB * RCZ);
  }
  const long double E2 = 1.0L - RE;
  C[8] = AB;
  C[9] = xm::sqrt(std::fabs(E2));
  const long double D2 = 1.0L - RD;
  C[12] = xm::sqrt(std::fabs(D2));
  const long double DZ2 = 1.0L - RDZ;
  C[13] = -xm::sqrt(std::fabs(DZ2));
  // Sine of the inclination from the upper root.
  const long double P2 = (3.0L - 4.0L * D2 + E2) * (PE * PE);
  C[10] = C[12] + RD * PS * (1.0L - 3.0L * PS * C[12] - P2);
  C[11] = xm::sqrt(std::fabs(1.0L - C[10] * C[10]));
  if (A3 < 0.0L) C[11] = -C[11];
  C[41] = xm::sqrt(-(A1 * A1 * A1)) / FM;  // n = sqrt(mu / a0^3), a0 = -mu/alpha1
  C[31] = -C[8] * C[9] * A1 / FM;
}

void FROMDESCARTTONORAD(long double T, TVECT3 XX, TVECT3 VV, long double& TEP, long double& AO,
                        long double& AU, long double& AI, long double& AE, long double& AM,
                        long double& ANOB, long double& DNOB) {
  const long double FM = FMNOR, CJ2 = CJ2NOR, SIG = SIGNOR;
  const long double Z2 = CJ2 * CJ2;
  const long double Z0 = SIG * CJ2;
  // The state with z counted from the field's centre plane.
  const long double X1 = XX[1], X2 = XX[2], X3 = XX[3] - Z0;
  const long double V1 = VV[1], V2 = VV[2], V3 = VV[3];
  const long double ZX = X3 * X3;
  const long double R2 = X1 * X1 + X2 * X2 + ZX;
  const long double U2 = V1 * V1 + V2 * V2 + V3 * V3;
  const long double R1 = V1 * X1 + V2 * X2 + V3 * X3;
  // Spheroidal coordinates rho = BS, eta = BT.
  const long double DR = R2 - Z2;
  const long double F2 = (DR + xm::sqrt(4.0L * Z2 * ZX + DR * DR)) / 2.0L;
  const long double BS = ROOT0(F2);
  const long double BT = X3 / BS;
  const long double Z4 = BT * BT * Z2;
  const long double FI = 2.0L * FM / (Z4 + F2);
  // Signs of d eta/dt and d rho/dt.
  const long double VT = V3 * BS - R1 * BT;
  const long double VS = BT * Z2 * V3 + R1 * BS;
  // The first integrals.
  const long double A1 = U2 - (BS - BT * Z0) * FI;
  const long double A3 = V2 * X1 - X2 * V1;
  const long double A2 = (R1 * R1 - U2 * R2) + Z2 * (V3 * V3) - (BT * Z0 * F2 + Z4 * BS) * FI;

  TEP = T;
  DNOB = 0.0L;
  if (!(A1 < 0.0L) || !std::isfinite(A2) || !std::isfinite(A3)) {
    // Not bound, or not a finite state: no elements.
    AO = AU = AI = AE = AM = ANOB = NOTANUMBER;
    return;
  }
  COEFTYPE C;
  C[1] = FM;
  C[2] = RZNOR;
  C[3] = CJ2;
  C[4] = SIG;
  C[5] = A1;
  C[6] = A2;
  C[7] = A3;
  ALEI(C);
  CRONA(C);

  const long double AB = C[8], ASZ = C[10], AC = C[11];
  const long double AX = C[14], AG = C[15], AT = C[16], AQ = C[20];
  const long double AC1 = C[22], AC2 = C[23], AC3 = C[24], AC4 = C[25];
  const long double AQ1 = C[29], AQ2 = C[30], AZ = C[31];
  const long double AP1 = C[33], AP2 = C[34];
  const long double AF1 = C[36], AF2 = C[37], AF3 = C[38], AF4 = C[39], ALAM = C[40];
  const long double OH = C[45], AMU = C[46];
  const long double AKF2 = C[47], AKF4 = C[48], AKP2 = C[49], AKP4 = C[50];
  AE = C[9];

  ANOB = C[41] / (1.0L - C[40]) * ONEOVERTWOPI * SECDAY;
  const long double DIVPSI = ASZ - AT * BT;
  if (!(ASZ >= SINIFLOOR) || DIVPSI == 0.0L) {
    // Equatorial (or a sine of inclination that came out negative): no
    // latitude angle, no node, no inclination in [0, 180].
    AO = AU = AI = AM = NOTANUMBER;
    return;
  }
  AI = DATAN2(ASZ, AC) * RADGRA;

  // Eccentric and true anomalies (both 0 for a circular orbit, on which the
  // node does not depend).
  long double EA = 0.0L, SE = 0.0L, SV = 0.0L, CV = 1.0L, V = 0.0L;
  const bool CIRCULAR = !(AE != 0.0L);
  if (!CIRCULAR) {
    const long double CE = (1.0L - BS / AB) / AE;
    SE = ROOT0(1.0L - CE * CE);
    if (VS < 0.0L) SE = -SE;
    EA = DATAN2(SE, CE);
    CV = (CE - AX) / (1.0L - CE * AX);
    SV = ROOT0(1.0L - CV * CV);
    if (VS < 0.0L) SV = -SV;
    V = DATAN2(SV, CV);
  }
  // Latitude angle psi.
  const long double SR = (BT - AG) / DIVPSI;
  long double CR = ROOT0(1.0L - SR * SR);
  if (VT < 0.0L) CR = -CR;
  const long double SF = CR;
  const long double CF = -SR;
  const long double PSI = DATAN2(SF, CF);
  // Double and quadruple angles.
  const long double SPP = 2.0L * SV * CV;
  const long double CPP = CV * CV - SV * SV;
  const long double SPR = 2.0L * SPP * CPP;
  const long double SFF = 2.0L * SF * CF;
  const long double CFF = CF * CF - SF * SF;
  const long double SFR = 2.0L * SFF * CFF;
  // Mean anomaly from the Kepler-like equation.
  const long double AM0 = EA - AZ * SE - ALAM * V + AP1 * SV + AP2 * SPP + AF1 * SF - AF2 * SFF -
                          AF3 * (CFF * SF + SFF * CF) + AF4 * SFR;
  const long double AMR = AM0 / (1.0L - ALAM);
  const long double PUDL = V - AMR;
  // Argument of perigee.
  const long double AO0 =
      PSI - V - PUDL * OH - SPP * AKP2 - SPR * AKP4 + SFF * AKF2 - SFR * AKF4;
  const long double AOR = AO0 - PI / 2.0L;
  // Node.
  const long double RN = AQ - AC * CF;
  const long double BW = DATAN2(XX[2], XX[1]) - DATAN2(RN, SF);
  const long double AU0 = BW - PI / 2.0L - PUDL * AMU - AC1 * SV - AC2 * SPP -
                          AC3 * (CV * SPP + SV * CPP) - AC4 * SPR - AQ1 * SF + AQ2 * SFF;
  const long double AUR = PI / 2.0L + AU0;
  AM = CIRCULAR ? NOTANUMBER : TO360(AMR * RADGRA);
  AO = CIRCULAR ? NOTANUMBER : TO360(AOR * RADGRA);
  AU = TO360(AUR * RADGRA);
}

}  // namespace satastro
