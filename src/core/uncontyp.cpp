#include <satastro/uncontyp.h>

namespace satastro {

char CHARSELF = '\0';

}  // namespace satastro
