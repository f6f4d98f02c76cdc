technique t { Pass p { ZEnable= true; } }
