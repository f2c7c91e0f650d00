// A small app written against shell-bridge.d.ts; `tsc --noEmit` must accept
// it, and each line marked @ts-expect-error must be refused.
import {available, call, notify, on, ready, setFullscreen,
        setWindowPosition, setWindowSize} from
    "../../../sdk/js/shell-bridge.mjs";
import type {ExtensionMessage, Handshake, HostParams} from
    "../../../sdk/js/shell-bridge.mjs";

async function main(): Promise<void> {
  if (!available())
    return;
  const handshake: Handshake = await ready();
  const ids: string[] = handshake.registeredComponentIds;
  if (!ids.includes("example"))
    return;

  const reply = await call<{sum: number}>("example", "add", [2, 3]);
  const sum: number = reply.sum;
  const echoed: HostParams = await call("example", "echo",
                                        [true, 42, "text", null, [1], {a: 1}],
                                        {timeoutMs: 0});
  const value: boolean | number | string | null = echoed["value0"];
  console.log(sum, value);

  const stop: () => void = on<{n: number}>(
      "example", "tick",
      (params, message: ExtensionMessage<{n: number}>) => {
        const n: number = params.n;
        const from: string = message.componentId;
        const asyncId: number = message.asyncId;
        console.log(n, from, asyncId);
      });
  on("*", "*", (params) => console.log(params));
  notify("example", "ticks", [true]);
  stop();

  setFullscreen(true);
  setWindowPosition(40, 40);
  setWindowSize(900, 640);

  // The raw functions stay usable beside the module.
  n6_linux_cef_set_message_callback?.((text: string) => console.log(text));

  // @ts-expect-error: a reply's params are named values, not numbers
  const wrong: number = await call("example", "add", [2, 3]);
  // @ts-expect-error: params are an array
  await call("example", "add", {a: 2});
  // @ts-expect-error: a reply value is never undefined or an object
  const nested: {x: number} = echoed["value0"];
  // @ts-expect-error: timeoutMs is a number
  await call("example", "add", [], {timeoutMs: "5"});
  // @ts-expect-error: fullscreen takes a boolean
  setFullscreen("yes");
  // @ts-expect-error: position needs both coordinates
  setWindowPosition(40);
  // @ts-expect-error: a handler receives params, not a text
  on("example", "tick", (params: string) => console.log(params));
  // @ts-expect-error: unknown export
  import("../../../sdk/js/shell-bridge.mjs").then((m) => m.send("x"));
  console.log(wrong, nested);
}

main();
