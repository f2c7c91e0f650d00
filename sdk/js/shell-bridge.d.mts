// Pairs the types in shell-bridge.d.ts with shell-bridge.mjs: TypeScript
// looks for the declarations of a .mjs file in the .d.mts of the same name.
export * from "./shell-bridge.js";
