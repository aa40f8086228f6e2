/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
int f(int a)
{
int w, t, u, x;

x = /*Undeclared ID used in assignment, declared by parser*/u + a; 
u = u * 2; 
x = f(u); 
/*Undeclared ID used in assignment, declaration added by parser*/
t = 1; 
x = t + f(/*Undeclared ID used in assignment, declared by parser*/w); 
x = w; 
return x;
}


main(argc, argv )
int argc; char **argv;
{
++argv, --argc;  /* skip over program name */
if ( argc == 1 )  /* match argument count with main function */
	printf("%d\n", f(atoi(argv[0])));
else
	printf("Input Error: argument count does not match to main function f\n");
}