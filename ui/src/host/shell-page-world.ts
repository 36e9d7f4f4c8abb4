// Injected at document start into the top frame's page world.
import { installPageBridge } from "./pageBridge";

if (window.top === window) installPageBridge(window);
