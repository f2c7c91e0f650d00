// Types for shell-bridge.mjs, the page side of linux-shell's message bridge.

/** A value the page may pass to an extension. Booleans, numbers and strings
 * reach it as such; null, arrays and objects reach it as an empty value. */
export type PageValue =
    | boolean
    | number
    | string
    | null
    | readonly unknown[]
    | {readonly [key: string]: unknown};

/** A value an extension sends to the page, under a parameter name. */
export type HostValue = boolean | number | string | null;

/** The named parameters of an extension's message. */
export type HostParams = {[name: string]: HostValue};

/** The answer to the "wrapper-init" handshake. */
export interface Handshake {
  /** Every component id the loaded extensions registered, in ascending byte
   * order. */
  registeredComponentIds: string[];
}

/** An extension message as on() hands it to its handler. */
export interface ExtensionMessage<P extends HostParams = HostParams> {
  /** The sending extension's latest registered component id. */
  componentId: string;
  messageId: string;
  /** -1 for messages that answer no call. */
  asyncId: number;
  params: P;
}

export interface CallOptions {
  /** How long to wait for the reply; default 10000, 0 waits forever. */
  timeoutMs?: number;
}

/** Receives an extension message and its params. */
export type MessageHandler<P extends HostParams = HostParams> =
    (params: P, message: ExtensionMessage<P>) => void;

/** True inside linux-shell, false in an ordinary browser. */
export function available(): boolean;

/** Sends "wrapper-init" once, however often it is called, and resolves with
 * the answer. Rejects at once outside the shell. */
export function ready(): Promise<Handshake>;

/** Sends an "extension-message" with a fresh asyncId and resolves with the
 * params of the first extension message carrying that asyncId. Rejects when
 * no reply comes within timeoutMs, and at once outside the shell. */
export function call<P extends HostParams = HostParams>(
    componentId: string,
    messageId: string,
    params?: readonly PageValue[],
    options?: CallOptions): Promise<P>;

/** Sends an "extension-message" that expects no reply. Does nothing outside
 * the shell. */
export function notify(
    componentId: string,
    messageId: string,
    params?: readonly PageValue[]): void;

/** Receives the extension messages that answer no pending call; "*" matches
 * any id. Returns the function that unsubscribes. */
export function on<P extends HostParams = HostParams>(
    componentId: string,
    messageId: string,
    handler: MessageHandler<P>): () => void;

/** The window commands; they do nothing outside the shell. */
export function setFullscreen(fullscreen: boolean): void;
export function setWindowPosition(x: number, y: number): void;
export function setWindowSize(width: number, height: number): void;

declare global {
  /** Installed by linux-shell in the main frame; absent elsewhere. */
  var n6_linux_cef_sendmessage: ((text: string) => boolean) | undefined;
  /** Once the module is imported, a callback registered here receives every
   * host text after the module has seen it. */
  var n6_linux_cef_set_message_callback:
      ((callback: (text: string) => void) => boolean) | undefined;
}
