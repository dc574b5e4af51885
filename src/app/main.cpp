#include <memory>

#include "app/game_main.h"
#include "services/secret_service_store.h"

int main(int argc, char** argv)
{
    // A remembered password goes to the desktop's keyring.
    CredentialStore::install(std::make_unique<SecretServiceCredentialStore>());
    return runGame(argc, argv);
}
