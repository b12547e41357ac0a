/*
 * Defines the two process-wide service references declared in the header.
 */
#include "ide/ToolsAPI.h"

ComPtr<IBorlandIDEServices> BorlandIDEServices;
ComPtr<IOTASplashScreenServices> SplashScreenServices;
