#include <satastro/unformup.h>

#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro {

void SIMPLEMOON(long double TMJD, long double& V, long double& B, long double& R) {
  const long double DT = CENTURIES(TMJD);
  // Mean longitude of the Moon in revolutions; l, l', D, F in radians.
  const long double FAM = xm::frac(0.606433L + 1336.855225L * DT);
  const long double L = PI22 * xm::frac(0.374897L + 1325.55241L * DT);
  const long double LP = PI22 * xm::frac(0.993133L + 99.997361L * DT);
  const long double D = PI22 * xm::frac(0.827361L + 1236.853086L * DT);
  const long double F = PI22 * xm::frac(0.259086L + 1342.227825L * DT);

  // Perturbation of the longitude, arcseconds.
  const long double DL = 22640.0L * xm::sin(L) - 4586.0L * xm::sin(L - 2.0L * D) +
                         2370.0L * xm::sin(2.0L * D) + 769.0L * xm::sin(2.0L * L) -
                         668.0L * xm::sin(LP) - 412.0L * xm::sin(2.0L * F) -
                         212.0L * xm::sin(2.0L * L - 2.0L * D) -
                         206.0L * xm::sin(L + LP - 2.0L * D) + 192.0L * xm::sin(L + 2.0L * D) -
                         165.0L * xm::sin(LP - 2.0L * D) - 125.0L * xm::sin(D) -
                         110.0L * xm::sin(L + LP) + 148.0L * xm::sin(L - LP) -
                         55.0L * xm::sin(2.0L * F - 2.0L * D);
  const long double DS = F + (DL + 412.0L * xm::sin(2.0L * F) + 541.0L * xm::sin(LP)) * SECRAD;
  const long double DH = F - 2.0L * D;
  const long double DN = -526.0L * xm::sin(DH) + 44.0L * xm::sin(DH + L) - 31.0L * xm::sin(DH - L) -
                         23.0L * xm::sin(DH + LP) + 11.0L * xm::sin(DH - LP) -
                         25.0L * xm::sin(F - 2.0L * L) + 21.0L * xm::sin(F - L);
  V = PI22 * xm::frac(FAM + DL / 1296000.0L);  // 1296000" make a full circle
  B = (18520.0L * xm::sin(DS) + DN) * SECRAD;

  // Parallax, arcseconds: the nine largest terms of the full series.
  const long double DR = 3422.7L + 28.233869L * xm::cos(2.0L * D) +
                         3.08589L * xm::cos(2.0L * D + L) + 186.539296L * xm::cos(L) +
                         34.311569L * xm::cos(L - 2.0L * D) + 1.916735L * xm::cos(LP - 2.0L * D) -
                         0.977818L * xm::cos(D) + 10.165933L * xm::cos(2.0L * L) -
                         0.949147L * xm::cos(L + LP) + 1.443617L * xm::cos(L + LP - 2.0L * D);
  // The Earth's radius of the theory over the parallax in radians (the
  // theory's own arcseconds-to-radians factor, as in MOONECLPOS).
  R = 6378.14L / (DR * 4.847910175243851661e-6L);
}

}  // namespace satastro
