// Tirn's executable. The composition root, where the shared services are
// made and handed down, is TirnApp (app/tirn_app.h, app/tirn_app_services.h);
// everything else lives in the tirn_app library.
#include "app/tirn_app.h"

int main(int argc, char** argv) {
  tirn::TirnApp app;
  return app.run(argc, argv);
}
