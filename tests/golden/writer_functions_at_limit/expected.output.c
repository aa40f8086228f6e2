/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
/* Defines a hundred functions, f1 to f100, that take no arguments and each return 1 through a
   local x of their own. They share no state and none calls another, so their order does not affect
   the result. main calls f1 alone, and only when the program is started without arguments; the
   other 99 are defined but not called. */
int f1()
{
int x;

/* Sets x before the return reads it; a local int has no defined value until it is assigned. */
x = 1; 
return x;
}


int f2()
{
int x;

x = 1; 
return x;
}


int f3()
{
int x;

x = 1; 
return x;
}


int f4()
{
int x;

x = 1; 
return x;
}


int f5()
{
int x;

x = 1; 
return x;
}


int f6()
{
int x;

x = 1; 
return x;
}


int f7()
{
int x;

x = 1; 
return x;
}


int f8()
{
int x;

x = 1; 
return x;
}


int f9()
{
int x;

x = 1; 
return x;
}


int f10()
{
int x;

x = 1; 
return x;
}


int f11()
{
int x;

x = 1; 
return x;
}


int f12()
{
int x;

x = 1; 
return x;
}


int f13()
{
int x;

x = 1; 
return x;
}


int f14()
{
int x;

x = 1; 
return x;
}


int f15()
{
int x;

x = 1; 
return x;
}


int f16()
{
int x;

x = 1; 
return x;
}


int f17()
{
int x;

x = 1; 
return x;
}


int f18()
{
int x;

x = 1; 
return x;
}


int f19()
{
int x;

x = 1; 
return x;
}


int f20()
{
int x;

x = 1; 
return x;
}


int f21()
{
int x;

x = 1; 
return x;
}


int f22()
{
int x;

x = 1; 
return x;
}


int f23()
{
int x;

x = 1; 
return x;
}


int f24()
{
int x;

x = 1; 
return x;
}


int f25()
{
int x;

x = 1; 
return x;
}


int f26()
{
int x;

x = 1; 
return x;
}


int f27()
{
int x;

x = 1; 
return x;
}


int f28()
{
int x;

x = 1; 
return x;
}


int f29()
{
int x;

x = 1; 
return x;
}


int f30()
{
int x;

x = 1; 
return x;
}


int f31()
{
int x;

x = 1; 
return x;
}


int f32()
{
int x;

x = 1; 
return x;
}


int f33()
{
int x;

x = 1; 
return x;
}


int f34()
{
int x;

x = 1; 
return x;
}


int f35()
{
int x;

x = 1; 
return x;
}


int f36()
{
int x;

x = 1; 
return x;
}


int f37()
{
int x;

x = 1; 
return x;
}


int f38()
{
int x;

x = 1; 
return x;
}


int f39()
{
int x;

x = 1; 
return x;
}


int f40()
{
int x;

x = 1; 
return x;
}


int f41()
{
int x;

x = 1; 
return x;
}


int f42()
{
int x;

x = 1; 
return x;
}


int f43()
{
int x;

x = 1; 
return x;
}


int f44()
{
int x;

x = 1; 
return x;
}


int f45()
{
int x;

x = 1; 
return x;
}


int f46()
{
int x;

x = 1; 
return x;
}


int f47()
{
int x;

x = 1; 
return x;
}


int f48()
{
int x;

x = 1; 
return x;
}


int f49()
{
int x;

x = 1; 
return x;
}


/* Halfway through the run, the body is still the same as that of f1; only the number in the name
   changes, which keeps the hundred external names distinct for the linker. */
int f50()
{
int x;

x = 1; 
return x;
}


int f51()
{
int x;

x = 1; 
return x;
}


int f52()
{
int x;

x = 1; 
return x;
}


int f53()
{
int x;

x = 1; 
return x;
}


int f54()
{
int x;

x = 1; 
return x;
}


int f55()
{
int x;

x = 1; 
return x;
}


int f56()
{
int x;

x = 1; 
return x;
}


int f57()
{
int x;

x = 1; 
return x;
}


int f58()
{
int x;

x = 1; 
return x;
}


int f59()
{
int x;

x = 1; 
return x;
}


int f60()
{
int x;

x = 1; 
return x;
}


int f61()
{
int x;

x = 1; 
return x;
}


int f62()
{
int x;

x = 1; 
return x;
}


int f63()
{
int x;

x = 1; 
return x;
}


int f64()
{
int x;

x = 1; 
return x;
}


int f65()
{
int x;

x = 1; 
return x;
}


int f66()
{
int x;

x = 1; 
return x;
}


int f67()
{
int x;

x = 1; 
return x;
}


int f68()
{
int x;

x = 1; 
return x;
}


int f69()
{
int x;

x = 1; 
return x;
}


int f70()
{
int x;

x = 1; 
return x;
}


int f71()
{
int x;

x = 1; 
return x;
}


int f72()
{
int x;

x = 1; 
return x;
}


int f73()
{
int x;

x = 1; 
return x;
}


int f74()
{
int x;

x = 1; 
return x;
}


int f75()
{
int x;

x = 1; 
return x;
}


int f76()
{
int x;

x = 1; 
return x;
}


int f77()
{
int x;

x = 1; 
return x;
}


int f78()
{
int x;

x = 1; 
return x;
}


int f79()
{
int x;

x = 1; 
return x;
}


int f80()
{
int x;

x = 1; 
return x;
}


int f81()
{
int x;

x = 1; 
return x;
}


int f82()
{
int x;

x = 1; 
return x;
}


int f83()
{
int x;

x = 1; 
return x;
}


int f84()
{
int x;

x = 1; 
return x;
}


int f85()
{
int x;

x = 1; 
return x;
}


int f86()
{
int x;

x = 1; 
return x;
}


int f87()
{
int x;

x = 1; 
return x;
}


int f88()
{
int x;

x = 1; 
return x;
}


int f89()
{
int x;

x = 1; 
return x;
}


int f90()
{
int x;

x = 1; 
return x;
}


int f91()
{
int x;

x = 1; 
return x;
}


int f92()
{
int x;

x = 1; 
return x;
}


int f93()
{
int x;

x = 1; 
return x;
}


int f94()
{
int x;

x = 1; 
return x;
}


int f95()
{
int x;

x = 1; 
return x;
}


int f96()
{
int x;

x = 1; 
return x;
}


int f97()
{
int x;

x = 1; 
return x;
}


int f98()
{
int x;

x = 1; 
return x;
}


int f99()
{
int x;

x = 1; 
return x;
}


int f100()
{
/* This x is separate from the x in the other 99 functions: each has block scope and lasts for one
   call, so the repeated name does not clash. */
int x;

x = 1; 
return x;
}


/* The first function defined, f1, is the one main calls, not the last one above it. The header is
   in K&R style with no return type, so it depends on a compiler that still accepts implicit int. */
main(argc, argv )
int argc; char **argv;
{
/* Drops the program name from the count, so a run with no arguments goes from argc 1 to 0, the
   value the next test expects. */
++argv, --argc;  /* skip over program name */
/* f1 takes no parameters, so even one extra argument leads to the error message: argc is then 1
   and f1 is not called. With none, the program prints 1. */
if ( argc == 0 )  /* match argument count with main function */
	printf("%d\n", f1());
else
	printf("Input Error: argument count does not match to main function f1\n");
}
