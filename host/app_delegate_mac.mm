#include "app_delegate.h"

#import <AppKit/AppKit.h>
#include <objc/runtime.h>

// The toolkit owns the application's delegate (QCocoaApplicationDelegate);
// the app's answer to "does it support secure restorable state" is given to
// it here, replacing the toolkit's own where it has one.
void AppDelegate::connectToSystem()
{
    Class delegateClass = NSClassFromString(@"QCocoaApplicationDelegate");
    if (!delegateClass)
        return;
    SEL selector = @selector(applicationSupportsSecureRestorableState:);
    IMP answer = imp_implementationWithBlock(^BOOL(id, NSApplication*) {
        return AppDelegate::supportsSecureRestorableState() ? YES : NO;
    });
    if (!class_addMethod(delegateClass, selector, answer, "c@:@"))
        method_setImplementation(class_getInstanceMethod(delegateClass, selector), answer);
}
