#include "unjob020.h"

#include "unjob021.h"
#include "unjob022.h"
#include "unjob023.h"
#include "unjob024.h"
#include "unjob025.h"
#include "unjoblst.h"

namespace satastro {

void FORJOB020() {
  FORJOB021();
  FORJOB022();
  FORJOB023();
  FORJOB024();
  FORJOB025();
}

void WRITEVECT(const TVECT3& X) {
  static const char* const ROWNAME[3] = {"  1", "  2", "  3"};
  for (int I = 1; I <= 3; ++I) LINE().T(ROWNAME[I - 1]).R(X[I], 20, 6);
}

}  // namespace satastro
