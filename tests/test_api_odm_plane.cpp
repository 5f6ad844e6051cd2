// The encounter plane of a conjunction message's objects, for the check of
// the covariances' frames in test_api_odm.cpp (apart: the probability's
// header names the covariance's axes its own way).
#include <satastro/cdm.h>
#include <satastro/probability.h>

using namespace satastro;

struct PlaneOfCdm {
  long double cov[2][2];
  Vec3 xi, zeta;
};

PlaneOfCdm plane_of_cdm(const Cdm& cdm) {
  const EncounterPlane p = encounter_plane(encounter_object(cdm.objects[0]), encounter_object(cdm.objects[1]));
  PlaneOfCdm out{};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) out.cov[i][j] = p.covariance_m2[i][j];
  out.xi = p.xi;
  out.zeta = p.zeta;
  return out;
}
