// A program of both kinds: it holds code of a module's core and loads modules. The one-copy
// check refuses it.
#include "network/MagicPacket.h"
#include "basalt.h"

int main(int argc, char**)
{
    if (argc > 1)
        a_LoadLibrarys("Controls");
    MACADDRESS mac{};
    return ParseMacAddress("00:11:22:33:44:55", mac) ? 0 : 1;
}
